#include "app/close_commands.h"

#include "database/store_checkpoint.h"

namespace korvane::app {

namespace {

// A store operation holds the store for a moment only; an abandoned command
// caught inside one gets this long to leave it.
constexpr std::chrono::seconds kStoreWait{2};

}  // namespace

CloseOutcome close_commands(const Dispatcher& dispatcher, std::chrono::steady_clock::time_point deadline) {
  CloseOutcome outcome;
  outcome.commands_ended = dispatcher.workers.close(deadline);
  if (dispatcher.state.database) {
    outcome.store_closed =
        database::close_store(*dispatcher.state.database, std::chrono::steady_clock::now() + kStoreWait);
  }
  return outcome;
}

}  // namespace korvane::app
