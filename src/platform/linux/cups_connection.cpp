#include "platform/linux/cups_connection.h"

#include <sys/socket.h>

namespace korvane::platform::cups {

namespace {

constexpr int kConnectTimeoutMs = 3000;
constexpr double kRequestTimeoutSeconds = 5.0;

int give_up(http_t*, void*) { return 0; }

}  // namespace

HttpConnection connect_to_print_server() {
  // libcups remembers the server per thread once asked; forget it so a
  // changed CUPS_SERVER or client.conf counts from the next call on.
  cupsSetServer(nullptr);
  HttpConnection http(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                   kConnectTimeoutMs, nullptr));
  if (http) httpSetTimeout(http.get(), kRequestTimeoutSeconds, &give_up, nullptr);
  return http;
}

}  // namespace korvane::platform::cups
