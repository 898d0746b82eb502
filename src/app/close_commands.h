#pragma once
#include <chrono>

#include "app/dispatcher.h"

namespace korvane::app {

// How long running commands are given when the window closes. A print or a
// cloud call still waiting past it is abandoned: the outbox keeps whatever
// it had not confirmed, to be sent again under the same reference.
inline constexpr std::chrono::seconds kCloseGrace{3};

struct CloseOutcome {
  bool commands_ended = false;  // no command was still running at the deadline
  bool store_closed = false;    // the store file alone holds everything
};

// The program's end once the window has closed: no call is taken any more
// (each is answered that the app is closing), running commands get until
// `deadline` to finish, then the store is closed so its file alone holds
// everything. A command still running then is abandoned; the closed store
// refuses its further work with its unavailable sentence.
CloseOutcome close_commands(const Dispatcher& dispatcher, std::chrono::steady_clock::time_point deadline);

}  // namespace korvane::app
