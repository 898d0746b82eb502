#include "platform/linux/cups_connection.h"

#include <sys/socket.h>

#include <algorithm>
#include <string>

namespace korvane::platform::cups {

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kCallBudget = std::chrono::milliseconds(6000);
constexpr auto kCancelBudget = std::chrono::milliseconds(3000);
constexpr int kConnectTimeoutMs = 3000;
// libcups asks the time-out callback after each slice of silence; the slice
// is short so that a wait ends soon after the deadline.
constexpr double kWaitSliceSeconds = 0.25;

int keep_waiting_until_deadline(http_t*, void* data) {
  auto& budget = *static_cast<PrintServerBudget*>(data);
  if (Clock::now() < budget.deadline) return 1;
  budget.ran_out = true;
  return 0;
}

}  // namespace

PrintServerBudget PrintServerBudget::for_one_call() { return PrintServerBudget{Clock::now() + kCallBudget}; }

PrintServerBudget PrintServerBudget::for_cancelling() { return PrintServerBudget{Clock::now() + kCancelBudget}; }

HttpConnection connect_to_print_server(PrintServerBudget& budget) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(budget.deadline - Clock::now());
  if (left.count() <= 0) {
    budget.ran_out = true;
    return nullptr;
  }
  // libcups remembers the server per thread once asked; forget it so a
  // changed CUPS_SERVER or client.conf counts from the next call on.
  cupsSetServer(nullptr);
  // cupsServer() reads the setting, port included, so ippPort() must come
  // after it: as two arguments of one call their order would be unspecified.
  const std::string server = cupsServer();
  const int port = ippPort();
  const int timeout_ms = std::min<int>(kConnectTimeoutMs, static_cast<int>(left.count()));
  HttpConnection http(
      httpConnect2(server.c_str(), port, nullptr, AF_UNSPEC, cupsEncryption(), 1, timeout_ms, nullptr));
  if (http) httpSetTimeout(http.get(), kWaitSliceSeconds, &keep_waiting_until_deadline, &budget);
  return http;
}

}  // namespace korvane::platform::cups
