#pragma once
#include <string>

#include "commands/app_state.h"
#include "commands/argument_decoding.h"
#include "commands/command_table.h"
#include "app/worker_pool.h"
#include "shell/command_channel.h"

namespace korvane::app {

// What the dispatcher routes with: the table of built commands, the runtime
// of the asynchronous ones and the managed state. All three outlive every
// call (and every task) dispatched with them.
struct Dispatcher {
  const commands::CommandTable& table;
  WorkerPool& workers;
  commands::AppState& state;
};

// One call of the program's own commands, as the shell hands it over.
struct CommandCall {
  std::string command;  // compared as bytes
  commands::CallPayload payload;
};

// Routes one call. Answers false, and leaves `call` and `reply` untouched,
// when the name is not a registered command. Otherwise takes over the call's
// payload and the reply and answers true: a synchronous command has replied before the return, an
// asynchronous one replies later from its task on the worker pool (argument
// failures included). Exactly one reply is sent per handled call, whatever
// happens. Once the worker pool is closing (the window has closed), a call,
// or a task that had not started yet, is answered that the app is closing,
// and nothing of it runs.
[[nodiscard]] bool invoke_handler(const Dispatcher& dispatcher, CommandCall& call, shell::ReplySink& reply);

// The shell's entry: as above, with a name that is not handled rejected as
// "Command <name> not found".
void serve_command(const Dispatcher& dispatcher, std::string command, std::string args_json, shell::ReplySink reply);

// The text of that rejection.
[[nodiscard]] std::string command_not_found_message(std::string_view command);

}  // namespace korvane::app
