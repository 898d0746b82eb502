#include "app/dispatcher.h"

#include <nlohmann/json.hpp>

namespace korvane::app {

void invoke_handler(AppState&, std::string command, std::string, shell::ReplySink reply) {
  reply({false, nlohmann::json("Command " + command + " not found").dump()});
}

}  // namespace korvane::app
