// Sealed payload columns. First byte even: the rest is a column as read from
// the store, which must open or fail with exactly the fixed message its
// damage calls for. Odd: the rest is a plaintext, sealed with the right key
// and opened again, which must give its JSON or the invalid-payload message.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/json_reader.h"
#include "common/json_writer.h"
#include "crypto/envelope.h"
#include "crypto/protected_value.h"
#include "fuzz_check.h"
#include "fuzz_envelope.h"

namespace {

using namespace korvane;

constexpr std::string_view kNoEnvelope = "The protected local payload does not contain an encrypted envelope.";
constexpr std::string_view kInvalidPayload = "The protected local payload is invalid.";

void open_column(const crypto::DataProtectionKey& key, std::string_view column) {
  auto opened = crypto::unprotect_value(key, column, fuzzing::kFuzzContext);
  auto outer = common::read_json(column);
  if (!outer || !outer->is_string()) {
    FUZZ_CHECK(!opened && opened.error() == kNoEnvelope);
    return;
  }
  const std::string& envelope = outer->get_ref<const std::string&>();
  if (opened) {
    // Only a genuine envelope opens; sealing its value again must open too.
    auto resealed = crypto::protect_value(key, *opened, fuzzing::kFuzzContext);
    FUZZ_CHECK(resealed.has_value());
    auto reopened = crypto::unprotect_value(key, *resealed, fuzzing::kFuzzContext);
    FUZZ_CHECK(reopened.has_value() && *reopened == *opened);
    FUZZ_CHECK(!crypto::unprotect_value(key, *resealed, "operation:op-2").has_value());
    return;
  }
  const std::string_view expected = fuzzing::expected_envelope_failure(envelope);
  if (expected == fuzzing::kIntegrityFailed) {
    // The tag may have held, with a plaintext that is no JSON value.
    FUZZ_CHECK(opened.error() == expected || opened.error() == kInvalidPayload);
  } else {
    FUZZ_CHECK(opened.error() == expected);
  }
}

void seal_and_open(const crypto::DataProtectionKey& key, std::string_view plaintext) {
  auto envelope = crypto::encrypt_payload(
      key, {reinterpret_cast<const unsigned char*>(plaintext.data()), plaintext.size()}, fuzzing::kFuzzContext);
  FUZZ_CHECK(envelope.has_value());
  auto column = common::write_json(nlohmann::json(*envelope));
  FUZZ_CHECK(column.has_value());
  auto opened = crypto::unprotect_value(key, *column, fuzzing::kFuzzContext);
  auto direct = common::read_json(plaintext);
  if (direct) {
    FUZZ_CHECK(opened.has_value() && *opened == *direct);
  } else {
    FUZZ_CHECK(!opened && opened.error() == kInvalidPayload);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const crypto::DataProtectionKey key = fuzzing::fuzz_key();
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] % 2 == 0) {
    open_column(key, rest);
  } else {
    seal_and_open(key, rest);
  }
  return 0;
}
