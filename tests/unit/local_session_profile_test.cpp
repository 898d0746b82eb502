#include "auth/local_session_profile.h"

#include <gtest/gtest.h>

#include <string>

#include "crypto/envelope.h"
#include "crypto/protected_record.h"

namespace korvane::auth {
namespace {

LocalSessionProfile sample_profile() {
  return LocalSessionProfile{"u-1",    "ana@hotel.test", "Ana",        "O\"Neil\n", "p-1",
                             "Hôtel",  "EUR",            "Europe/Oslo", {"CASHIER", "BARTENDER"},
                             {"pos.create_order"},       "1700000000"};
}

constexpr std::string_view kSampleJson =
    "{\"userId\":\"u-1\",\"email\":\"ana@hotel.test\",\"firstName\":\"Ana\",\"lastName\":\"O\\\"Neil\\n\","
    "\"propertyId\":\"p-1\",\"propertyName\":\"Hôtel\",\"currency\":\"EUR\",\"timezone\":\"Europe/Oslo\","
    "\"roles\":[\"CASHIER\",\"BARTENDER\"],\"permissions\":[\"pos.create_order\"],"
    "\"lastValidatedAt\":\"1700000000\"}";

TEST(LocalSessionProfile, WriterEmitsCompactJsonInDeclaredOrder) {
  EXPECT_EQ(serialize_local_session_profile(sample_profile()).value(), kSampleJson);
  EXPECT_EQ(serialize_local_session_profile(LocalSessionProfile{}).value(),
            "{\"userId\":\"\",\"email\":\"\",\"firstName\":\"\",\"lastName\":\"\",\"propertyId\":\"\","
            "\"propertyName\":\"\",\"currency\":\"\",\"timezone\":\"\",\"roles\":[],\"permissions\":[],"
            "\"lastValidatedAt\":\"\"}");
}

TEST(LocalSessionProfile, ReaderRoundTripsAndTakesMembersInAnyOrder) {
  EXPECT_EQ(parse_local_session_profile(kSampleJson).value(), sample_profile());
  const std::string shuffled =
      " {\"lastValidatedAt\":\"1\",\"roles\":[],\"permissions\":[],\"timezone\":\"\",\"currency\":\"\","
      "\"propertyName\":\"\",\"propertyId\":\"\",\"lastName\":\"\",\"firstName\":\"\",\"email\":\"\","
      "\"userId\":\"u\",\"extra\":{\"deep\":[1,{\"x\":null}]},\"other\":null}\n";
  auto profile = parse_local_session_profile(shuffled);
  ASSERT_TRUE(profile);
  EXPECT_EQ(profile->user_id, "u");
  EXPECT_EQ(profile->last_validated_at, "1");
}

TEST(LocalSessionProfile, ReaderRefusesMissingRepeatedOrMistypedMembers) {
  const std::string base(kSampleJson);
  auto replaced = [&](std::string_view from, std::string_view to) {
    std::string text = base;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  const std::string refused[] = {
      replaced("\"userId\":\"u-1\",", ""),                                  // missing
      replaced(",\"lastValidatedAt\":\"1700000000\"", ""),                  // missing last
      replaced("\"userId\":\"u-1\",", "\"userId\":\"u-1\",\"userId\":\"u-1\","),  // given twice
      replaced("\"email\":\"ana@hotel.test\"", "\"email\":null"),           // null
      replaced("\"lastValidatedAt\":\"1700000000\"", "\"lastValidatedAt\":1700000000"),
      replaced("[\"CASHIER\",\"BARTENDER\"]", "[\"CASHIER\",7]"),
      replaced("[\"pos.create_order\"]", "\"pos.create_order\""),
      "[\"u-1\"]",
      base + " {}",
      "",
  };
  for (const std::string& text : refused) EXPECT_FALSE(parse_local_session_profile(text)) << text;
}

TEST(ProtectedRecord, SealsTheBareEnvelopeAndOpensTheSameProfile) {
  crypto::DataProtectionKey key;
  key.bytes.fill(7);
  auto envelope = crypto::protect_record(key, sample_profile(), "session-profile");
  ASSERT_TRUE(envelope) << envelope.error();
  EXPECT_TRUE(envelope->starts_with("enc:v1:"));
  EXPECT_EQ(crypto::unprotect_record(key, *envelope, "session-profile").value(), sample_profile());
  EXPECT_EQ(crypto::unprotect_record(key, *envelope, "session").error(),
            "The protected local payload failed integrity verification.");
}

TEST(ProtectedRecord, AnOpenedTextThatIsNoProfileIsAnInvalidRecord) {
  crypto::DataProtectionKey key;
  key.bytes.fill(7);
  const std::string missing_key = std::string(kSampleJson).replace(1, std::string("\"userId\":\"u-1\",").size(), "");
  for (const std::string& plaintext : {missing_key, std::string("{}"), std::string("[]")}) {
    auto envelope = crypto::encrypt_payload(
        key, {reinterpret_cast<const unsigned char*>(plaintext.data()), plaintext.size()}, "session-profile");
    EXPECT_EQ(crypto::unprotect_record(key, envelope.value(), "session-profile").error(),
              "The protected local record is invalid.");
  }
  LocalSessionProfile broken = sample_profile();
  broken.email = "\xff";
  EXPECT_EQ(crypto::protect_record(key, broken, "session-profile").error(),
            "The protected local record could not be encoded.");
}

}  // namespace
}  // namespace korvane::auth
