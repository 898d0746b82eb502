/*
 * Fills a buffer through RAND_bytes, refusing sizes above INT_MAX because its length parameter is
 * an int.
 */
#include "platform/random.h"

#include <climits>
#include <openssl/rand.h>

namespace korvane::platform {

bool fill_random(std::span<unsigned char> out) {
  if (out.empty()) return true;
  if (out.size() > static_cast<std::size_t>(INT_MAX)) return false;
  return RAND_bytes(out.data(), static_cast<int>(out.size())) == 1;
}

}  // namespace korvane::platform
