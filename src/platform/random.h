#pragma once
#include <cstddef>
#include <span>

namespace korvane::platform {

// Fills the buffer from the operating system's generator (getrandom through
// OpenSSL's RAND_bytes). Returns false only when the generator fails.
[[nodiscard]] bool fill_random(std::span<unsigned char> out);

}  // namespace korvane::platform
