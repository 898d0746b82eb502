#pragma once
#include <cups/cups.h>

#include <chrono>
#include <memory>

namespace korvane::platform::cups {

struct HttpCloser {
  void operator()(http_t* http) const { httpClose(http); }
};
using HttpConnection = std::unique_ptr<http_t, HttpCloser>;

// The time one spooler call may spend waiting on the print server, shared by
// every connection the call opens. A hung server (one that accepts and never
// answers, as a dead print server on the network does) ends every wait at the
// deadline; `ran_out` then tells the call apart from a server that answered,
// since libcups reports such a cut-off request with no error status at all.
struct PrintServerBudget {
  std::chrono::steady_clock::time_point deadline;
  bool ran_out = false;

  // The budget of one listing or one print: a few seconds in all.
  [[nodiscard]] static PrintServerBudget for_one_call();
  // The budget of cancelling a failed job: its own, since the job's may be
  // spent by the very wait that failed it.
  [[nodiscard]] static PrintServerBudget for_cancelling();
};

// A connection to the print server the environment names (CUPS_SERVER,
// client.conf, else the local scheduler), or null when it cannot be reached
// within a few seconds or the budget is spent. Every request on it gives up at
// the budget's deadline. `budget` must outlive the connection. Only calls that
// take this connection may be made with it: the libcups conveniences that
// open connections of their own (cupsGetNamedDest, cupsCreateJob, anything
// with CUPS_HTTP_DEFAULT) would wait outside the budget.
[[nodiscard]] HttpConnection connect_to_print_server(PrintServerBudget& budget);

}  // namespace korvane::platform::cups
