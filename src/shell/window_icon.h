#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

namespace korvane::shell {

inline constexpr int WINDOW_ICON_SIZE = 32;

// The default window icon: 32 x 32 pixels, 8-bit RGBA, rows top to bottom.
// Compiled into the executable from icons/32x32.rgba.
extern const std::span<const std::uint8_t, 4096> WINDOW_ICON_RGBA;

}  // namespace korvane::shell
