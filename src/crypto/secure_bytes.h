#pragma once
#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace korvane::crypto {

// A byte buffer for keys and plaintexts: wiped before its memory is given
// back. It never grows after construction, so no copy is left behind by a
// reallocation.
class SecureBytes {
 public:
  SecureBytes() = default;
  explicit SecureBytes(std::size_t size) : bytes_(size) {}
  SecureBytes(const SecureBytes&) = delete;
  SecureBytes& operator=(const SecureBytes&) = delete;
  SecureBytes(SecureBytes&& other) noexcept : bytes_(std::move(other.bytes_)) { other.bytes_.clear(); }
  SecureBytes& operator=(SecureBytes&& other) noexcept;
  ~SecureBytes();

  [[nodiscard]] unsigned char* data() { return bytes_.data(); }
  [[nodiscard]] const unsigned char* data() const { return bytes_.data(); }
  [[nodiscard]] std::size_t size() const { return bytes_.size(); }
  [[nodiscard]] bool empty() const { return bytes_.empty(); }
  [[nodiscard]] std::span<unsigned char> span() { return bytes_; }
  [[nodiscard]] std::span<const unsigned char> span() const { return bytes_; }

  // Drops the tail after wiping it; never grows.
  void shrink_to(std::size_t size);

 private:
  std::vector<unsigned char> bytes_;
};

// Wipes a buffer that held a secret (a key's text, a plaintext).
void wipe(std::span<unsigned char> bytes) noexcept;
void wipe(std::string& text) noexcept;

}  // namespace korvane::crypto
