#pragma once
#include <functional>
#include <string>

namespace korvane::shell {

// What a command answers: the JSON text of its value (ok) or of its error
// value (a {code, message} object or a bare string).
struct CommandReply {
  bool ok = false;
  std::string json;
};

// Delivers one reply to the page. May be called from any thread, exactly once.
using ReplySink = std::function<void(CommandReply)>;

// Receives every call of the program's own commands: the command's name, its
// arguments as JSON text, and where to send the answer.
using InvokeHandler =
    std::function<void(std::string command, std::string args_json, ReplySink reply)>;

}  // namespace korvane::shell
