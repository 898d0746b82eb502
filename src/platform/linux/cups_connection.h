#pragma once
#include <cups/cups.h>

#include <memory>

namespace korvane::platform::cups {

struct HttpCloser {
  void operator()(http_t* http) const { httpClose(http); }
};
using HttpConnection = std::unique_ptr<http_t, HttpCloser>;

// A connection to the print server the environment names (CUPS_SERVER,
// client.conf, else the local scheduler), or null when it cannot be reached
// within a few seconds. Every request on it gives up after a few seconds of
// silence, so a hung or remote server cannot freeze the window for long.
[[nodiscard]] HttpConnection connect_to_print_server();

}  // namespace korvane::platform::cups
