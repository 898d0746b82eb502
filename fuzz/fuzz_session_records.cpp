// The session records read from the cloud and from the workstation's sealed
// profile: whatever reads goes through the desktop session and the profile's
// text form and comes back unchanged.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "database/local_session_profile.h"
#include "auth/session_records.h"
#include "common/json_reader.h"
#include "common/json_writer.h"
#include "fuzz_check.h"

namespace {

using namespace korvane::auth;
namespace database = korvane::database;

// The same text is tried independently as a cloud session, as a stored profile and as a
// lastValidatedAt number, and a reading that fails just skips its block. A cloud session is turned
// into a desktop session and then a profile; a stored profile starts at that last form. Both end
// in check_profile_round_trip, which demands that serialising and parsing give an equal profile.
void check_profile_round_trip(const database::LocalSessionProfile& profile) {
  auto text = database::serialize_local_session_profile(profile);
  FUZZ_CHECK(text.has_value());
  auto again = database::parse_local_session_profile(*text);
  FUZZ_CHECK(again.has_value());
  FUZZ_CHECK(*again == profile);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto json = korvane::common::read_json(text);

  if (auto api = parse_api_session(text)) {
    FUZZ_CHECK(json.has_value() && json->is_object());
    const DesktopSession session = session_from_api_session(*api, SessionConnection::Online);
    FUZZ_CHECK(session.roles.size() == api->roles.size());
    FUZZ_CHECK(korvane::common::write_json(desktop_session_json(session)).has_value());
    const database::LocalSessionProfile profile = profile_from_session(session, 1700000000);
    check_profile_round_trip(profile);
    // A session rebuilt from a profile comes back as Offline, so the expected value is the online
    // session with that one field changed.
    DesktopSession offline = session;
    offline.connection = SessionConnection::Offline;
    FUZZ_CHECK(session_from_profile(profile) == offline);
  }

  if (auto profile = database::parse_local_session_profile(text)) {
    FUZZ_CHECK(json.has_value());
    // Parsing from text and from the already read JSON tree must give the same profile.
    FUZZ_CHECK(database::local_session_profile_from_json(*json) == profile);
    check_profile_round_trip(*profile);
    FUZZ_CHECK(korvane::common::write_json(desktop_session_json(session_from_profile(*profile))).has_value());
    (void)read_last_validated_at(profile->last_validated_at);
  }

  // lastValidatedAt: a non-zero reading is the text's own number.
  if (const std::uint64_t seconds = read_last_validated_at(text); seconds != 0) {
    // std::to_string writes neither a plus sign nor leading zeros, so both are stripped before
    // comparing: "+007" becomes "7". The loop leaves at least one digit.
    std::string_view digits = text.starts_with('+') ? text.substr(1) : text;
    while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
    FUZZ_CHECK(std::to_string(seconds) == digits);
  }
  return 0;
}
