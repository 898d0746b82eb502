/*
 * Connects six command names to the communications calls. Each handler takes the database and the
 * vault from its input, reads its arguments by name and passes the outcome, answer or error,
 * through commands::carried_reply. The handlers check no identifier or length themselves: the
 * functions they call do that before a request is made. They are local to this file and are
 * reached through the table that register_communication_commands fills.
 */
#include "communications/communication_commands.h"

#include "commands/app_state.h"
#include "communications/communications.h"

namespace korvane::communications {

namespace {

// Like the other handlers, this one dereferences the database and the vault without a test, so
// both must be set before a command runs.
commands::CommandResult load_staff_command(const commands::CommandInput& input) {
  return commands::carried_reply(load_communication_staff(*input.database, *input.state.vault, input.arguments.text("apiBaseUrl")));
}

commands::CommandResult load_conversations_command(const commands::CommandInput& input) {
  return commands::carried_reply(
      load_communication_conversations(*input.database, *input.state.vault, input.arguments.text("apiBaseUrl")));
}

commands::CommandResult load_messages_command(const commands::CommandInput& input) {
  const auto& arguments = input.arguments;
  return commands::carried_reply(load_communication_messages(*input.database, *input.state.vault, arguments.text("apiBaseUrl"),
                                           arguments.text("conversationId")));
}

commands::CommandResult create_conversation_command(const commands::CommandInput& input) {
  const auto& arguments = input.arguments;
  // The "input" object is unpacked into a record first; its contents are checked only later, when
  // the request is built.
  return commands::carried_reply(create_communication_conversation(*input.database, *input.state.vault, arguments.text("apiBaseUrl"),
                                                 create_conversation_input_from_json(arguments.value("input"))));
}

commands::CommandResult send_message_command(const commands::CommandInput& input) {
  const auto& arguments = input.arguments;
  // The conversation identifier travels inside "input" here, while loading messages and marking
  // read take it as an argument of its own.
  return commands::carried_reply(send_communication_message(*input.database, *input.state.vault, arguments.text("apiBaseUrl"),
                                          send_message_input_from_json(arguments.value("input"))));
}

commands::CommandResult mark_read_command(const commands::CommandInput& input) {
  const auto& arguments = input.arguments;
  return commands::carried_reply(mark_communication_read(*input.database, *input.state.vault, arguments.text("apiBaseUrl"),
                                       arguments.text("conversationId")));
}

}  // namespace

void register_communication_commands(commands::CommandTable& table) {
  // Handlers are handed over as plain function pointers, so they capture nothing and get all they
  // work on from CommandInput.
  commands::add_command(table, "load_communication_staff", &load_staff_command);
  commands::add_command(table, "load_communication_conversations", &load_conversations_command);
  commands::add_command(table, "load_communication_messages", &load_messages_command);
  commands::add_command(table, "create_communication_conversation", &create_conversation_command);
  commands::add_command(table, "send_communication_message", &send_message_command);
  commands::add_command(table, "mark_communication_read", &mark_read_command);
}

}  // namespace korvane::communications
