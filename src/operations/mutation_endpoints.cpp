#include "operations/mutation_endpoints.h"

namespace korvane::operations {

std::string_view required_mutation_permission(OperationalMutationKind kind, const nlohmann::json& payload) {
  if (kind != OperationalMutationKind::InventoryMovement) return mutation_endpoint(kind).permission;
  std::string_view movement_type;
  if (payload.is_object()) {
    const auto found = payload.find("movementType");
    if (found != payload.end() && found->is_string()) movement_type = found->get_ref<const std::string&>();
  }
  if (movement_type == "ADJUSTMENT_OUT") return "inventory.adjust";
  if (movement_type == "ADJUSTMENT_IN" || movement_type == "OPENING_BALANCE" ||
      movement_type == "PURCHASE_RECEIPT") {
    return "inventory.receive";
  }
  return "inventory.issue";
}

}  // namespace korvane::operations
