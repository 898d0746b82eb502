#pragma once
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "crypto/secure_bytes.h"

namespace korvane::crypto {

// Standard Base64 alphabet (RFC 4648 section 4), always "=" padded.
[[nodiscard]] std::string base64_encode(std::span<const unsigned char> bytes);

// The same, appended to `out`. Pieces whose sizes are multiples of 3 can be
// appended one after the other and read as one encoding.
void append_base64(std::string& out, std::span<const unsigned char> bytes);

[[nodiscard]] constexpr std::size_t base64_encoded_size(std::size_t bytes) { return (bytes + 2) / 3 * 4; }

// Strict decoding: the length a multiple of 4, exactly the padding the data
// needs, no other character (no white space, no URL-safe letters), and no
// bit set among the unused low bits of the last data character. The result
// is wiped when dropped, since it often holds a key.
[[nodiscard]] std::optional<SecureBytes> base64_decode(std::string_view text);

// What a text of this length and padding decodes to in bytes; nullopt when
// its length is not a multiple of 4. Says nothing of its characters.
[[nodiscard]] std::optional<std::size_t> base64_decoded_size(std::string_view text);

// base64_decode into `out`, which must be exactly base64_decoded_size long;
// false for any text base64_decode refuses. On false, `out` holds partial
// bytes the caller wipes or drops.
[[nodiscard]] bool base64_decode_into(std::string_view text, std::span<unsigned char> out);

}  // namespace korvane::crypto
