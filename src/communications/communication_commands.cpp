#include "communications/communication_commands.h"

#include <cstdio>
#include <cstdlib>

#include "app/app_state.h"
#include "communications/communications.h"

namespace korvane::communications {

namespace {

app::CommandResult reply(CloudAnswer answer) {
  if (!answer) return std::unexpected(app::CommandError(std::move(answer.error())));
  return nlohmann::ordered_json(*answer);
}

app::CommandResult load_staff_command(const app::CommandInput& input) {
  return reply(load_communication_staff(*input.database, *input.state.vault, input.arguments.text("apiBaseUrl")));
}

app::CommandResult load_conversations_command(const app::CommandInput& input) {
  return reply(
      load_communication_conversations(*input.database, *input.state.vault, input.arguments.text("apiBaseUrl")));
}

app::CommandResult load_messages_command(const app::CommandInput& input) {
  const auto& arguments = input.arguments;
  return reply(load_communication_messages(*input.database, *input.state.vault, arguments.text("apiBaseUrl"),
                                           arguments.text("conversationId")));
}

app::CommandResult create_conversation_command(const app::CommandInput& input) {
  const auto& arguments = input.arguments;
  return reply(create_communication_conversation(*input.database, *input.state.vault, arguments.text("apiBaseUrl"),
                                                 create_conversation_input_from_json(arguments.value("input"))));
}

app::CommandResult send_message_command(const app::CommandInput& input) {
  const auto& arguments = input.arguments;
  return reply(send_communication_message(*input.database, *input.state.vault, arguments.text("apiBaseUrl"),
                                          send_message_input_from_json(arguments.value("input"))));
}

app::CommandResult mark_read_command(const app::CommandInput& input) {
  const auto& arguments = input.arguments;
  return reply(mark_communication_read(*input.database, *input.state.vault, arguments.text("apiBaseUrl"),
                                       arguments.text("conversationId")));
}

void add(app::CommandTable& table, std::string_view name, app::CommandBody body) {
  // A name without a signature, or registered twice, is a mistake in this file.
  if (!app::register_command(table, name, std::move(body))) {
    std::fprintf(stderr, "command %.*s cannot be registered\n", static_cast<int>(name.size()), name.data());
    std::abort();
  }
}

}  // namespace

void register_communication_commands(app::CommandTable& table) {
  add(table, "load_communication_staff", &load_staff_command);
  add(table, "load_communication_conversations", &load_conversations_command);
  add(table, "load_communication_messages", &load_messages_command);
  add(table, "create_communication_conversation", &create_conversation_command);
  add(table, "send_communication_message", &send_message_command);
  add(table, "mark_communication_read", &mark_read_command);
}

}  // namespace korvane::communications
