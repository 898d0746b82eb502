#pragma once
// How long the credentials a user types may be, in UTF-8 bytes. The upper
// bounds keep megabytes of page input away from the cloud request and from
// Argon2, which hashes whatever it is given: nobody types more.
#include <cstddef>

namespace korvane::auth {

inline constexpr std::size_t kMinimumPasswordBytes = 8;
inline constexpr std::size_t kMaximumPasswordBytes = 1024;
// The longest an e-mail address can be (as sent: trimmed, lower case).
inline constexpr std::size_t kMaximumEmailBytes = 254;

}  // namespace korvane::auth
