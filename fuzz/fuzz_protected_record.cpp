// The sealed session profile. First byte even: the rest is the stored
// envelope, which must open or fail with exactly the fixed message its
// damage calls for. Odd: the rest is a plaintext, sealed with the right key
// and opened again, which must give the profile or the invalid-record message.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "crypto/envelope.h"
#include "database/local_session_profile.h"
#include "fuzz_check.h"
#include "fuzz_envelope.h"

namespace {

using namespace korvane;

constexpr std::string_view kInvalidRecord = "The protected local record is invalid.";

void open_envelope(const crypto::DataProtectionKey& key, std::string_view envelope) {
  auto opened = database::unprotect_session_profile(key, envelope, fuzzing::kFuzzContext);
  if (opened) {
    auto resealed = database::protect_session_profile(key, *opened, fuzzing::kFuzzContext);
    FUZZ_CHECK(resealed.has_value());
    auto reopened = database::unprotect_session_profile(key, *resealed, fuzzing::kFuzzContext);
    FUZZ_CHECK(reopened.has_value() && *reopened == *opened);
    auto elsewhere = database::unprotect_session_profile(key, *resealed, "session-profile-2");
    FUZZ_CHECK(!elsewhere && elsewhere.error() == fuzzing::kIntegrityFailed);
    return;
  }
  const std::string_view expected = fuzzing::expected_envelope_failure(envelope);
  if (expected == fuzzing::kIntegrityFailed) {
    FUZZ_CHECK(opened.error() == expected || opened.error() == kInvalidRecord);
  } else {
    FUZZ_CHECK(opened.error() == expected);
  }
}

void seal_and_open(const crypto::DataProtectionKey& key, std::string_view plaintext) {
  auto envelope = crypto::encrypt_payload(
      key, {reinterpret_cast<const unsigned char*>(plaintext.data()), plaintext.size()}, fuzzing::kFuzzContext);
  FUZZ_CHECK(envelope.has_value());
  auto opened = database::unprotect_session_profile(key, *envelope, fuzzing::kFuzzContext);
  auto direct = database::parse_local_session_profile(plaintext);
  if (direct) {
    FUZZ_CHECK(opened.has_value() && *opened == *direct);
  } else {
    FUZZ_CHECK(!opened && opened.error() == kInvalidRecord);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const crypto::DataProtectionKey key = fuzzing::fuzz_key();
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] % 2 == 0) {
    open_envelope(key, rest);
  } else {
    seal_and_open(key, rest);
  }
  return 0;
}
