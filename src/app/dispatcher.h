#pragma once
#include <string>

#include "app/app_state.h"
#include "shell/command_channel.h"

namespace korvane::app {

// Routes one call of the program's own commands to its body and answers
// through `reply`, exactly once.
void invoke_handler(AppState& state, std::string command, std::string args_json, shell::ReplySink reply);

}  // namespace korvane::app
