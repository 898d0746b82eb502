/*
 * Seals JSON into a column and opens it again, with the envelope itself stored as a JSON string
 * literal. Writing goes from value to JSON text, to envelope, to quoted column; both writers share
 * seal_text for the last two steps. Reading runs the other way through open_column, which takes
 * the envelope out of its quotes and decrypts it, after which the plaintext is either parsed into
 * a tree or only checked. Encoding, storing and parsing failures get fixed messages, while
 * envelope errors pass through.
 */
#include "crypto/protected_value.h"

#include <cstdint>
#include <cstring>
#include <optional>

#include "common/json_reader.h"
#include "common/json_writer.h"
#include "crypto/envelope.h"
#include "crypto/secure_bytes.h"

namespace korvane::crypto {

namespace {

constexpr std::string_view kEncodeFailed = "The protected local payload could not be encoded.";
constexpr std::string_view kStoreFailed = "The protected local payload could not be stored.";
constexpr std::string_view kNoEnvelope =
    "The protected local payload does not contain an encrypted envelope.";
constexpr std::string_view kInvalidPayload = "The protected local payload is invalid.";

std::unexpected<std::string> fail(std::string_view message) {
  return std::unexpected(std::string(message));
}

std::span<const unsigned char> bytes_of(const std::string& text) {
  return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

// Columns written by protect_value are one string literal of ASCII without
// escapes. Reading those directly spares a JSON parse per row when the outbox
// is listed; anything else goes through the full reader.
std::optional<std::string_view> plain_string_literal(std::string_view text) {
  // The size test comes first because front() and back() need a character, and because a lone
  // quote would otherwise count as both the opening and the closing one.
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') return std::nullopt;
  const std::string_view inner = text.substr(1, text.size() - 2);
  // Eight bytes at a time: a word passes when none of its bytes is a quote,
  // a backslash, below 0x20 or from 0x80 up.
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
  // Nonzero when some byte of v is zero. A zero byte minus 1 borrows and becomes 0xFF, whose top
  // bit survives the mask; 0x41 minus 1 is 0x40 and leaves nothing. A borrow can spill into the
  // next byte only from a byte that is itself zero, so the yes-or-no answer stays right even if a
  // higher byte is flagged wrongly.
  const auto has_zero_byte = [](std::uint64_t v) { return (v - kOnes) & ~v & kHighs; };
  std::size_t i = 0;
  for (; i + 8 <= inner.size(); i += 8) {
    std::uint64_t word;
    // Copied rather than cast, since the text may start at an address that is not aligned for a
    // 64-bit read.
    std::memcpy(&word, inner.data() + i, 8);
    // XOR with a repeated character turns each matching byte into zero, which has_zero_byte then
    // finds. The middle term does the same for control characters: 0x1F - 0x20 borrows and sets
    // the top bit, while 0x41 - 0x20 = 0x21 does not.
    if (((word & kHighs) | ((word - kOnes * 0x20) & ~word & kHighs) | has_zero_byte(word ^ (kOnes * '"')) |
         has_zero_byte(word ^ (kOnes * '\\'))) != 0) {
      return std::nullopt;
    }
  }
  // At most seven bytes are left: 20 characters take two words above and four turns here. The
  // tests must match those on whole words, or the answer would depend on a character's position.
  for (const char c : inner.substr(i)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '"' || byte == '\\' || byte < 0x20 || byte >= 0x80) return std::nullopt;
  }
  // A view into the caller's text, not a copy. With no backslash inside, the characters between
  // the quotes are already the string's value.
  return inner;
}

}  // namespace

namespace {

std::expected<std::string, std::string> seal_text(const DataProtectionKey& key, const std::string& plaintext,
                                                  std::string_view context) {
  auto envelope = encrypt_payload(key, bytes_of(plaintext), context);
  if (!envelope) return std::unexpected(std::move(envelope.error()));
  auto column = common::write_json(nlohmann::json(std::move(*envelope)));
  if (!column) return fail(kStoreFailed);
  return std::move(*column);
}

}  // namespace

std::expected<std::string, std::string> protect_value(const DataProtectionKey& key,
                                                      const nlohmann::json& value,
                                                      std::string_view context) {
  auto plaintext = common::write_json(value);
  if (!plaintext) return fail(kEncodeFailed);
  auto column = seal_text(key, *plaintext, context);
  // Runs after sealing on success and failure alike, so the plain JSON is cleared either way.
  wipe(*plaintext);
  return column;
}

std::expected<std::string, std::string> protect_checked_json(const DataProtectionKey& key,
                                                             const common::CheckedJson& value,
                                                             std::string_view context) {
  return seal_text(key, value.text(), context);
}

namespace {

std::expected<SecureBytes, std::string> open_column(const DataProtectionKey& key, std::string_view column_text,
                                                    std::string_view context) {
  // Declared outside the branch because the view may point into it and has to stay valid until
  // decrypt_payload has run.
  std::string parsed_envelope;
  std::optional<std::string_view> envelope = plain_string_literal(column_text);
  if (!envelope) {
    auto column = common::read_json(column_text);
    // Valid JSON of another kind, such as a number or an object, is refused here before any
    // decryption is tried.
    if (!column || !column->is_string()) return fail(kNoEnvelope);
    parsed_envelope = std::move(column->get_ref<std::string&>());
    envelope = parsed_envelope;
  }
  return decrypt_payload(key, *envelope, context);
}

}  // namespace

std::expected<common::CheckedJson, std::string> unprotect_checked_json(const DataProtectionKey& key,
                                                               std::string_view column_text,
                                                               std::string_view context) {
  auto plaintext = open_column(key, column_text, context);
  if (!plaintext) return std::unexpected(std::move(plaintext.error()));
  auto checked = common::check_json(std::string(reinterpret_cast<const char*>(plaintext->data()), plaintext->size()),
                                    common::kJsonMaxDepth);
  // Decryption has already verified the tag, so a failure here concerns the sealed text itself: it
  // is not acceptable JSON or is nested too deeply.
  if (!checked) return fail(kInvalidPayload);
  return std::move(*checked);
}

std::expected<nlohmann::json, std::string> unprotect_value(const DataProtectionKey& key,
                                                           std::string_view column_text,
                                                           std::string_view context) {
  auto plaintext = open_column(key, column_text, context);
  if (!plaintext) return std::unexpected(std::move(plaintext.error()));
  const std::string_view text(reinterpret_cast<const char*>(plaintext->data()), plaintext->size());
  // Parses directly from the decrypted buffer, so no further string of the plaintext is made here;
  // the view must not outlive that buffer.
  auto value = common::read_json(text, common::kJsonMaxDepth);
  if (!value) return fail(kInvalidPayload);
  return std::move(*value);
}

}  // namespace korvane::crypto
