/*
 * Reads the three digits after the first space of a status line: in "HTTP/2 200" that space is at
 * 6, so ten characters suffice.
 */
#include "cloud/http_status_line.h"

namespace korvane::cloud {

long status_code_of(std::string_view status_line) {
  const std::size_t space = status_line.find(' ');
  if (space == std::string_view::npos || status_line.size() < space + 4) return 0;
  long status = 0;
  for (std::size_t i = space + 1; i < space + 4; ++i) {
    const char c = status_line[i];
    if (c < '0' || c > '9') return 0;
    status = status * 10 + (c - '0');
  }
  return status;
}

}  // namespace korvane::cloud
