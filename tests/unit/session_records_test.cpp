/*
 * Follows a desktop session through its forms: the JSON the cloud returns, the session in memory,
 * the profile stored locally and the JSON written out again. The reader is strict about the
 * members it knows and ignores those it doesn't. A profile leaves out the connection state and
 * adds a validation time, so a session rebuilt from one is marked offline. The remaining tests
 * cover the login request: its fixed members, the workstation name and the clean-up of the typed
 * email.
 */
#include "auth/session_records.h"

#include <gtest/gtest.h>

#include <string>

#include "auth/login_request.h"
#include "common/json_writer.h"

namespace korvane::auth {
namespace {

constexpr std::string_view kUser = R"("user":{"id":"u-1","email":"ana@hotel.test","firstName":"Ana","lastName":"Silva"})";
constexpr std::string_view kProperty =
    R"("property":{"id":"p-1","name":"Harbour","currency":"EUR","timezone":"Europe/Lisbon"})";

// Roles and permissions are pasted in as raw JSON, so a test can pass malformed ones. The extra
// text goes in just before the closing brace and must bring its own leading comma.
std::string session_body(std::string_view roles, std::string_view permissions = R"(["pos.create_order"])",
                         std::string_view extra = "") {
  return "{" + std::string(kUser) + "," + std::string(kProperty) + ",\"roles\":" + std::string(roles) +
         ",\"permissions\":" + std::string(permissions) + std::string(extra) + "}";
}

// A role may be plain text or an object with a key and a name. Just the key is kept, so both forms
// end up in one list of strings in their original order.
TEST(ApiSessionReader, BothRoleFormsBecomeKeysInOrderThroughSessionAndProfile) {
  const auto api = parse_api_session(session_body(R"(["CASHIER",{"key":"BARTENDER","name":"Bar staff","x":1}])"));
  ASSERT_TRUE(api);
  const DesktopSession session = session_from_api_session(*api, SessionConnection::Online);
  EXPECT_EQ(session.roles, (std::vector<std::string>{"CASHIER", "BARTENDER"}));
  EXPECT_EQ(session.user.email, "ana@hotel.test");
  EXPECT_EQ(session.property.timezone, "Europe/Lisbon");
  const database::LocalSessionProfile profile = profile_from_session(session, 1700000000);
  EXPECT_EQ(profile.roles, session.roles);
  EXPECT_EQ(profile.permissions, (std::vector<std::string>{"pos.create_order"}));
  EXPECT_EQ(profile.last_validated_at, "1700000000");

  // Back from the profile: everything but the time, connection OFFLINE.
  DesktopSession offline = session;
  // The profile does not hold the connection, so this is the single field that has to be changed
  // before the two sessions compare equal.
  offline.connection = SessionConnection::Offline;
  EXPECT_EQ(session_from_profile(profile), offline);
  // And through the profile's own text form: the eleven members survive.
  EXPECT_EQ(database::parse_local_session_profile(database::serialize_local_session_profile(profile).value()).value(), profile);
}

// Empty lists, empty strings, repeated roles and any member order are accepted: the reader checks
// presence and type, not content. Unknown members may hold any JSON, including nested values and
// null.
TEST(ApiSessionReader, AcceptsWhatTheRulesAllow) {
  const std::string accepted[] = {
      session_body("[]", "[]"),
      session_body(R"(["A","A"])"),
      session_body("[]", "[]", R"(,"extra":{"deep":[1,{"x":null}]},"more":null)"),
      // Members in another order, unknown members inside the records.
      R"( {"permissions":[],"roles":[],"property":{"timezone":"","currency":"","name":"","id":"","z":[]},)"
      R"("user":{"lastName":"","firstName":"","email":"","id":"","nick":5}} )",
  };
  for (const std::string& body : accepted) EXPECT_TRUE(parse_api_session(body)) << body;
  // Repeated roles are kept as given, not merged.
  EXPECT_EQ(parse_api_session(session_body(R"(["A","A"])"))->roles.size(), 2u);
}

// One bad element refuses the whole session; nothing is skipped or filled in with a default. A
// role object needs both members as text, although its name is not used afterwards.
TEST(ApiSessionReader, RefusesEveryBrokenForm) {
  const std::string refused[] = {
      session_body(R"([{"key":"BARTENDER"}])"),                // name missing
      session_body(R"([{"key":"BARTENDER","name":null}])"),    // name null
      session_body(R"([{"key":5,"name":"x"}])"),               // key not text
      session_body("[7]"),                                     // number
      session_body("[null]"),                                  // null
      session_body(R"([["CASHIER"]])"),                        // array
      session_body(R"("CASHIER")"),                            // roles not a list
      session_body("[]", R"(["a",1])"),                        // permission not text
      session_body("[]", "null"),                              // permissions null
      session_body("[]", "[]", "," + std::string(kUser)),      // user twice, even equal
      "{" + std::string(kUser) + ",\"roles\":[],\"permissions\":[]}",  // property missing
      R"({"user":{"id":"u","email":"e","firstName":"f"},)" + std::string(kProperty) +
          R"(,"roles":[],"permissions":[]})",                  // lastName missing
      R"({"user":{"id":null,"email":"e","firstName":"f","lastName":"l"},)" + std::string(kProperty) +
          R"(,"roles":[],"permissions":[]})",                  // id null
      session_body("[]") + "x",                                // trailing text
      "[]",
      "",
  };
  for (const std::string& body : refused) EXPECT_FALSE(parse_api_session(body)) << body;
}

// Member order is part of the expected text, so reordering the writer breaks this test. The quote
// in the last name is escaped, the accented letter is written as it is, and an empty list stays as
// [] instead of being left out.
TEST(DesktopSessionWriter, WritesDeclaredOrderCompactly) {
  const DesktopSession session{{"u-1", "ana@hotel.test", "Ana", "O\"Neil"},
                               {"p-1", "Hôtel", "EUR", "Europe/Lisbon"},
                               {"CASHIER"},
                               {},
                               SessionConnection::Offline};
  EXPECT_EQ(common::write_json(desktop_session_json(session)).value(),
            R"({"user":{"id":"u-1","email":"ana@hotel.test","firstName":"Ana","lastName":"O\"Neil"},)"
            R"("property":{"id":"p-1","name":"Hôtel","currency":"EUR","timezone":"Europe/Lisbon"},)"
            R"("roles":["CASHIER"],"permissions":[],"connection":"OFFLINE"})");
}

TEST(LastValidatedAt, ReadsOnlyPlainDigitsBelowTwoToTheSixtyFour) {
  // Text that can't be read gives 0 instead of an error, so 0 can mean either a real zero or a bad
  // value. One leading plus and leading zeros are allowed. 18446744073709551615 is the largest
  // 64-bit value; the next number would wrap to 0 anyway, so the 21-digit case is the one that
  // shows overflow is detected, since wrapping would give 7766279631452241920.
  const std::pair<std::string_view, std::uint64_t> cases[] = {
      {"1700000000", 1700000000},
      {"+42", 42},
      {"0", 0},
      {"007", 7},
      {"18446744073709551615", 18446744073709551615ull},
      {"18446744073709551616", 0},
      {"100000000000000000000", 0},  // 21 digits
      {"", 0},
      {"+", 0},
      {"-1", 0},
      {"12a4", 0},
      {" 12", 0},
      {"12.5", 0},
      {"++1", 0},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(read_last_validated_at(text), value) << text;
}

// The platform and version are added by the writer, not taken from the request. The password keeps
// its outer spaces and its tab, which JSON writes as \t, because trimming it would change what the
// user typed.
TEST(LoginRequest, WritesEveryMemberInOrderWithFixedPlatformAndVersion) {
  const DesktopLoginRequest request{"ana@hotel.test", " pass word\t", false, "d-1", "FRONT-01"};
  EXPECT_EQ(write_login_request(request).value(),
            R"({"email":"ana@hotel.test","password":" pass word\t","rememberDevice":false,)"
            R"("desktopDeviceId":"d-1","desktopDeviceName":"FRONT-01","desktopPlatform":"windows",)"
            R"("desktopAppVersion":"0.1.10"})");
}

// The first argument wins over the second, and the fixed text comes last. A candidate is passed
// over when it is null or not valid UTF-8, but not when it is empty, and spaces around a name are
// kept.
TEST(LoginRequest, WorkstationNameFallsBackInOrder) {
  EXPECT_EQ(choose_workstation_name("DESK-1", "host-a"), "DESK-1");
  EXPECT_EQ(choose_workstation_name("", "host-a"), "");  // set but empty is still taken
  EXPECT_EQ(choose_workstation_name(nullptr, "host-a"), "host-a");
  EXPECT_EQ(choose_workstation_name("bad\xff", " host b "), " host b ");
  EXPECT_EQ(choose_workstation_name(nullptr, nullptr), "Hotel workstation");
  EXPECT_EQ(choose_workstation_name("\xc3", "\xff"), "Hotel workstation");
}

TEST(LoginRequest, EmailIsTrimmedAndLowerCasedByUnicodeRules) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"  Ana.Silva@Hotel.TEST \n", "ana.silva@hotel.test"},
      {"\u00a0\u3000ÉLODIE@HÔTEL.FR\u2029", "élodie@hôtel.fr"},
      {"\u039f\u0394\u039f\u03a3@x.gr", "\u03bf\u03b4\u03bf\u03c2@x.gr"},  // final sigma
      {"İ@x", "i\u0307@x"},        // grows by one code point
      {" \t\u2003 ", ""},
  };
  for (const auto& [typed, sent] : cases) EXPECT_EQ(normalize_login_email(typed).value(), sent) << typed;
}

}  // namespace
}  // namespace korvane::auth
