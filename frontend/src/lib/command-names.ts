/**
 * Every command the backend's interface names, in its table's order. The page
 * may call nothing else; a test on each side compares this list with the
 * backend's signature table.
 */
export const COMMAND_NAMES = [
  "get_desktop_status",
  "unlock_desktop",
  "get_desktop_outbox",
  "retry_desktop_operation",
  "discard_desktop_operation",
  "list_thermal_printers",
  "print_thermal_receipt",
  "login_desktop",
  "restore_desktop_session",
  "logout_desktop",
  "check_cloud_health",
  "sync_desktop_outbox",
  "load_operational_snapshot",
  "submit_operational_mutation",
  "load_front_desk_detail",
  "submit_front_desk_action",
  "load_pos_bootstrap",
  "load_pos_order_history",
  "submit_pos_order",
  "complete_pos_order",
  "void_pos_order",
  "load_production_orders",
  "update_production_status",
  "load_owner_house",
  "settle_owner_house",
  "reverse_owner_house",
  "load_communication_staff",
  "load_communication_conversations",
  "load_communication_messages",
  "create_communication_conversation",
  "send_communication_message",
  "mark_communication_read",
] as const;

export type CommandName = (typeof COMMAND_NAMES)[number];
