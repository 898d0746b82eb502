#pragma once
// The two ways the codec runs: a portable table-driven one and an AVX2 one
// chosen at run time. Callers use base64.h; tests and fuzzing compare the
// paths with each other through this header.
#include <cstddef>

namespace korvane::crypto::base64_detail {

inline constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Encodes whole 3-byte groups only: writes size / 3 * 4 characters and
// returns how many input bytes it used.
std::size_t encode_groups_portable(const unsigned char* in, std::size_t size, char* out);
// Decodes whole 4-character groups that hold no padding; stops before the
// first group with a character outside the alphabet. Returns the characters
// consumed (a multiple of 4); out receives consumed / 4 * 3 bytes.
std::size_t decode_groups_portable(const char* in, std::size_t size, unsigned char* out);

// The same contracts, 24 bytes / 32 characters at a time; both leave a tail
// for the portable path. Only call when avx2_available().
bool avx2_available();
std::size_t encode_groups_avx2(const unsigned char* in, std::size_t size, char* out);
std::size_t decode_groups_avx2(const char* in, std::size_t size, unsigned char* out);

}  // namespace korvane::crypto::base64_detail
