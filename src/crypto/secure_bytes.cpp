#include "crypto/secure_bytes.h"

#include <string.h>

namespace korvane::crypto {

SecureBytes& SecureBytes::operator=(SecureBytes&& other) noexcept {
  if (this != &other) {
    wipe(span());
    bytes_ = std::move(other.bytes_);
    other.bytes_.clear();
  }
  return *this;
}

SecureBytes::~SecureBytes() { wipe(span()); }

void SecureBytes::shrink_to(std::size_t size) {
  if (size >= bytes_.size()) return;
  wipe(span().subspan(size));
  bytes_.resize(size);
}

// explicit_bzero is memset that the compiler may not drop; it runs at
// memset's speed where OPENSSL_cleanse stores a word at a time, which shows
// on large plaintexts.
void wipe(std::span<unsigned char> bytes) noexcept {
  if (!bytes.empty()) explicit_bzero(bytes.data(), bytes.size());
}

void wipe(std::string& text) noexcept {
  // The whole capacity, since a shorter text may sit in a longer buffer.
  if (text.capacity() > 0) explicit_bzero(text.data(), text.capacity());
  text.clear();
}

}  // namespace korvane::crypto
