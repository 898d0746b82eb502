/*
 * Seals a session profile into an encrypted envelope and opens it again, checking the error
 * reported at each stage. A profile is serialized to JSON, encrypted under a key and a context
 * string, then decrypted and parsed on the way back. Failures stay distinct: a wrong context fails
 * the integrity check, a readable text that is no profile is an invalid record, and a profile that
 * can't be written as JSON is refused before sealing.
 */
#include "database/local_session_profile.h"

#include <gtest/gtest.h>

#include <string>

#include "crypto/envelope.h"

namespace korvane::database {
namespace {

LocalSessionProfile profile() {
  return LocalSessionProfile{"u-1", "ana@hotel.test", "Ana", "Silva", "p-1", "Aurora", "EUR", "Europe/Oslo",
                                   {"CASHIER"}, {"pos.create_order"}, "1700000000"};
}

constexpr std::string_view kProfileJson =
    "{\"userId\":\"u-1\",\"email\":\"ana@hotel.test\",\"firstName\":\"Ana\",\"lastName\":\"Silva\","
    "\"propertyId\":\"p-1\",\"propertyName\":\"Aurora\",\"currency\":\"EUR\",\"timezone\":\"Europe/Oslo\","
    "\"roles\":[\"CASHIER\"],\"permissions\":[\"pos.create_order\"],\"lastValidatedAt\":\"1700000000\"}";

TEST(ProtectedProfile, SealsTheBareEnvelopeAndOpensTheSameProfile) {
  crypto::DataProtectionKey key;
  key.bytes.fill(7);
  auto envelope = protect_session_profile(key, profile(), "session-profile");
  ASSERT_TRUE(envelope) << envelope.error();
  EXPECT_TRUE(envelope->starts_with("enc:v1:"));
  EXPECT_EQ(unprotect_session_profile(key, *envelope, "session-profile").value(), profile());
  // The context is bound into the envelope, so the right key with another context fails just like
  // altered data.
  EXPECT_EQ(unprotect_session_profile(key, *envelope, "session").error(),
            "The protected local payload failed integrity verification.");
}

TEST(ProtectedProfile, AnOpenedTextThatIsNoProfileIsAnInvalidRecord) {
  crypto::DataProtectionKey key;
  key.bytes.fill(7);
  // Pins the literal to the serializer's exact output, because the cases below cut it at fixed
  // offsets.
  ASSERT_EQ(database::serialize_local_session_profile(profile()), kProfileJson);
  // Whitespace after the JSON is accepted, so the padded text still opens to the same profile.
  const std::string padded = std::string(kProfileJson) + " \n";
  auto sealed = encrypt_payload(key, {reinterpret_cast<const unsigned char*>(padded.data()), padded.size()},
                                "session-profile");
  EXPECT_EQ(unprotect_session_profile(key, sealed.value(), "session-profile").value(), profile());

  // Offset 1 skips the opening brace, and the cut takes the first member with its comma. What
  // remains is valid JSON that lacks just userId.
  const std::string missing_key = std::string(kProfileJson).replace(1, std::string("\"userId\":\"u-1\",").size(), "");
  // Each text is sealed with the right key and context, so decryption succeeds and the error can
  // come just from reading the profile.
  for (const std::string& plaintext : {missing_key, std::string("{}"), std::string("[]")}) {
    auto envelope = encrypt_payload(
        key, {reinterpret_cast<const unsigned char*>(plaintext.data()), plaintext.size()}, "session-profile");
    EXPECT_EQ(unprotect_session_profile(key, envelope.value(), "session-profile").error(),
              "The protected local record is invalid.");
  }
  LocalSessionProfile broken = profile();
  // A lone FF byte can't occur in UTF-8, so encoding fails before there is anything to encrypt.
  broken.email = "\xff";
  EXPECT_EQ(protect_session_profile(key, broken, "session-profile").error(),
            "The protected local record could not be encoded.");
}

}  // namespace
}  // namespace korvane::database
