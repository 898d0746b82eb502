#include "app/dispatcher.h"

#include <nlohmann/json.hpp>
#include <utility>

#include "crypto/secure_bytes.h"

namespace korvane::app {

namespace {

// Answered when a body throws instead of returning: the page gets an error in
// the command's form rather than a call that never settles.
constexpr std::string_view kUnexpectedFailure = "The desktop command failed unexpectedly.";
// Answered to a call that arrives, or was still waiting for a worker, after
// the window closed: nothing of it ran.
constexpr std::string_view kClosing = "Korvane ERP Desktop is closing: the command was not run.";

// Bare texts may echo what the page sent; a byte that is not UTF-8 becomes
// U+FFFD instead of losing the reply.
std::string bare_json(std::string_view text) {
  return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

shell::CommandReply error_reply(const commands::CommandError& error) {
  if (const auto* record = std::get_if<auth::DesktopAuthError>(&error)) {
    return {false, auth::write_desktop_auth_error(*record)};
  }
  return {false, bare_json(std::get<std::string>(error))};
}

shell::CommandReply write_result(const commands::CommandResult& result) {
  if (!result) return error_reply(result.error());
  if (const auto* carried = std::get_if<common::CheckedJson>(&*result)) return {true, carried->text()};
  try {
    const auto& value = std::get<nlohmann::ordered_json>(*result);
    return {true, value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::strict)};
  } catch (const nlohmann::ordered_json::exception& writer_error) {
    return {false, bare_json(writer_error.what())};
  }
}

shell::CommandReply failure_in_form(const commands::CommandSignature& signature, std::string_view message) {
  if (signature.error_form == commands::ErrorForm::AuthError) {
    return {false, auth::write_desktop_auth_error(auth::local_error(std::string(message)))};
  }
  return {false, bare_json(message)};
}

shell::CommandReply unexpected_failure(const commands::CommandSignature& signature) {
  return failure_in_form(signature, kUnexpectedFailure);
}

void wipe_payload(commands::CallPayload& payload) noexcept {
  if (auto* text = std::get_if<std::string>(&payload)) crypto::wipe(*text);
}

// A task's copy of the call's payload, wiped however the task ends: run,
// answered as closing, or dropped unrun.
struct TaskPayload {
  commands::CallPayload payload;
  explicit TaskPayload(commands::CallPayload given) : payload(std::move(given)) {}
  TaskPayload(TaskPayload&&) = default;
  TaskPayload& operator=(TaskPayload&&) = delete;
  ~TaskPayload() { wipe_payload(payload); }
};

struct ArgumentsWipe {
  commands::CommandArguments& arguments;
  ~ArgumentsWipe() { commands::wipe_arguments(arguments); }
};

// Decodes, finds the store, runs the body and writes its answer. Nothing
// thrown inside leaves: the command boundary is here.
shell::CommandReply run_command(const commands::CommandEntry& entry, commands::AppState& state,
                                commands::CallPayload& payload) noexcept {
  const commands::CommandSignature& signature = *entry.signature;
  try {
    auto arguments = commands::decode_arguments(signature, payload);
    wipe_payload(payload);
    if (!arguments) return {false, bare_json(arguments.error())};
    ArgumentsWipe wipe{*arguments};

    database::Database* database = nullptr;
    if (signature.uses_store) {
      database = state.database.get();
      if (database == nullptr) return {false, bare_json(commands::state_not_managed_message(signature.name))};
    }
    const commands::CommandResult result = entry.body(commands::CommandInput{*arguments, database, state});
    return write_result(result);
  } catch (...) {
    return unexpected_failure(signature);
  }
}

void deliver(shell::ReplySink& reply, shell::CommandReply answer) noexcept {
  try {
    reply(std::move(answer));
  } catch (...) {
    // The sink could not take the answer; the shell settles a dropped call itself.
  }
}

}  // namespace

std::string command_not_found_message(std::string_view command) {
  std::string text = "Command ";
  text += command;
  text += " not found";
  return text;
}

bool invoke_handler(const Dispatcher& dispatcher, CommandCall& call, shell::ReplySink& reply) {
  const commands::CommandEntry* entry = commands::find_command(dispatcher.table, call.command);
  if (entry == nullptr) return false;

  shell::ReplySink sink = std::move(reply);
  const commands::CommandSignature& signature = *entry->signature;
  if (dispatcher.workers.closing()) {
    wipe_payload(call.payload);
    deliver(sink, failure_in_form(signature, kClosing));
    return true;
  }
  if (signature.mode == commands::CommandMode::Sync) {
    deliver(sink, run_command(*entry, dispatcher.state, call.payload));
    return true;
  }

  // Everything, decoding included, happens in the task; the event loop only
  // queues it.
  try {
    const bool queued = dispatcher.workers.submit(
        [entry = *entry, &state = dispatcher.state, &workers = dispatcher.workers,
         owned = TaskPayload(std::move(call.payload)), sink]() mutable {
          // A task that had not started when the window closed does not
          // start its work now.
          if (workers.closing()) {
            deliver(sink, failure_in_form(*entry.signature, kClosing));
            return;
          }
          deliver(sink, run_command(entry, state, owned.payload));
        },
        signature.queue);
    if (!queued) deliver(sink, failure_in_form(signature, kClosing));
  } catch (...) {
    // Not queued (no memory for it): this is its one answer.
    deliver(sink, unexpected_failure(signature));
  }
  return true;
}

void serve_command(const Dispatcher& dispatcher, std::string command, std::string args_json, shell::ReplySink reply) {
  CommandCall call{std::move(command), commands::CallPayload(std::move(args_json))};
  if (invoke_handler(dispatcher, call, reply)) return;
  deliver(reply, {false, bare_json(command_not_found_message(call.command))});
}

}  // namespace korvane::app
