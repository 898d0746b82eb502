#pragma once
#include <array>
#include <cstddef>

namespace korvane::crypto {

inline constexpr std::size_t kDataKeySize = 32;

// The workstation's AES-256 data-protection key. Wiped when it goes away.
struct DataProtectionKey {
  std::array<unsigned char, kDataKeySize> bytes{};

  DataProtectionKey() = default;
  DataProtectionKey(const DataProtectionKey&) = default;
  DataProtectionKey& operator=(const DataProtectionKey&) = default;
  ~DataProtectionKey();
};

}  // namespace korvane::crypto
