#pragma once
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace korvane::crypto {

// Leaves new bytes unset: a buffer about to be written whole (a decoding, a
// decryption) is not cleared first.
template <typename T>
struct UnsetAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UnsetAllocator<U>;
  };
  UnsetAllocator() = default;
  template <typename U>
  UnsetAllocator(const UnsetAllocator<U>&) noexcept {}
  template <typename U>
  void construct(U* place) noexcept {
    ::new (static_cast<void*>(place)) U;
  }
  template <typename U, typename... Args>
  void construct(U* place, Args&&... args) {
    ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
  }
};

// A byte buffer for keys and plaintexts: wiped before its memory is given
// back. It never grows after construction, so no copy is left behind by a
// reallocation.
class SecureBytes {
 public:
  SecureBytes() = default;
  explicit SecureBytes(std::size_t size) : bytes_(size, 0) {}
  // `size` bytes left unset, for a caller that writes every one of them.
  [[nodiscard]] static SecureBytes for_writing(std::size_t size) {
    SecureBytes bytes;
    bytes.bytes_.resize(size);
    return bytes;
  }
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
  std::vector<unsigned char, UnsetAllocator<unsigned char>> bytes_;
};

// Wipes a buffer that held a secret (a key's text, a plaintext).
void wipe(std::span<unsigned char> bytes) noexcept;
void wipe(std::string& text) noexcept;

}  // namespace korvane::crypto
