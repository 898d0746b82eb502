/*
 * Pins the JSON text in which a local session profile is kept, in both directions. One sample
 * profile and its exact text serve as the shared pair: the writer must turn the first into the
 * second, and the reader must turn it back. The reader is looser than the writer about order,
 * white space and unknown members, but strict about the known ones. The refusal cases are made by
 * editing the sample text, so a change to the format has to be made in the profile and the text
 * together.
 */
#include "database/local_session_profile.h"

#include <gtest/gtest.h>

#include <string>


namespace korvane::database {
namespace {

// The quote and newline in the last name force escaping, and the ô checks that other characters
// are written as they are.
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
  // Empty strings and lists are still written out, since the reader refuses a text that lacks a
  // member.
  EXPECT_EQ(serialize_local_session_profile(LocalSessionProfile{}).value(),
            "{\"userId\":\"\",\"email\":\"\",\"firstName\":\"\",\"lastName\":\"\",\"propertyId\":\"\","
            "\"propertyName\":\"\",\"currency\":\"\",\"timezone\":\"\",\"roles\":[],\"permissions\":[],"
            "\"lastValidatedAt\":\"\"}");
}

TEST(LocalSessionProfile, ReaderRoundTripsAndTakesMembersInAnyOrder) {
  EXPECT_EQ(parse_local_session_profile(kSampleJson).value(), sample_profile());
  // Unknown members are skipped whole, even with nested values, and white space around the object
  // is allowed.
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
  // The text to replace must occur in the sample: otherwise find gives npos and replace throws
  // std::out_of_range.
  auto replaced = [&](std::string_view from, std::string_view to) {
    std::string text = base;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  // A repeated member is refused even when both values agree, and one wrong element refuses the
  // whole list.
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

}  // namespace
}  // namespace korvane::database
