/*
 * Supplies the lookups and builders that the routes use on the shared state: linear searches for
 * users, properties and sessions, the session reply, the seeded model, fresh tokens and one kind
 * of scripted failure. A lookup returns a pointer into the state's own vectors, or null when
 * nothing matches. Such a pointer is good only while the lock is held and that vector does not
 * change.
 */
#include "support/fake_cloud/cloud_state.h"

#include <array>
#include <random>

#include "platform/random.h"

namespace korvane::testing {

void CloudState::add_hold(RouteKey route) {
  Hold hold{std::move(route)};
  // Counting starts at 1, so 0 marks a hold that was never added, and two holds on the same route
  // can be told apart.
  hold.id = ++next_hold_id;
  holds.push_back(std::move(hold));
}

const CloudUser* CloudState::find_user(const std::string& email) const {
  for (const CloudUser& user : hotel.users) {
    if (user.email == email) return &user;
  }
  return nullptr;
}

const CloudProperty* CloudState::find_property(const std::string& id) const {
  for (const CloudProperty& property : hotel.properties) {
    if (property.id == id) return &property;
  }
  return nullptr;
}

const CloudUser* CloudState::find_user_by_id(std::string_view id) const {
  for (const CloudUser& user : hotel.users) {
    if (user.id == id) return &user;
  }
  return nullptr;
}

TokenSession* CloudState::session_by_access(const std::string& token) {
  for (TokenSession& session : sessions) {
    // The flag counts as well as the text: a signed-out session keeps its token strings but no
    // longer matches.
    if (session.access_valid && session.access_token == token) return &session;
  }
  return nullptr;
}

TokenSession* CloudState::session_by_refresh(const std::string& token) {
  for (TokenSession& session : sessions) {
    if (session.refresh_valid && session.refresh_token == token) return &session;
  }
  return nullptr;
}

nlohmann::json CloudState::api_session(const CloudUser& user) const {
  // Stays an empty object, not null, when the user's property is not found.
  nlohmann::json property = nlohmann::json::object();
  if (const CloudProperty* found = find_property(user.property_id)) {
    property = {{"id", found->id}, {"name", found->name}, {"currency", found->currency}, {"timezone", found->timezone}};
  }
  return {
      {"user", {{"id", user.id}, {"email", user.email}, {"firstName", user.first_name}, {"lastName", user.last_name}}},
      {"property", property},
      {"roles", user.roles},
      {"permissions", user.permissions},
  };
}

HotelModel seed_model_for(const HotelSeed& seed) {
  // Without a property there is nothing to seed from, and front() on an empty vector would be
  // undefined.
  if (seed.properties.empty()) return {};
  const CloudProperty& property = seed.properties.front();
  // The sample hotel is in Lagos (UTC+01:00 all year); another seed's zone
  // is taken as UTC.
  HotelClock clock;
  clock.utc_offset = property.timezone == "Africa/Lagos" ? std::chrono::minutes(60) : std::chrono::minutes(0);
  return seed_hotel_model(property.id, property.name, property.currency, clock);
}

std::string new_cloud_token() {
  std::array<unsigned char, 32> bytes{};
  if (!platform::fill_random(bytes)) {
    // Fallback when the platform's generator fails: one draw per byte, keeping the low eight bits.
    std::random_device device;
    for (auto& byte : bytes) byte = static_cast<unsigned char>(device());
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  for (const unsigned char byte : bytes) {
    // High half first, so byte 0x3f becomes "3f" and 32 bytes give 64 characters.
    token.push_back(kHex[byte >> 4]);
    token.push_back(kHex[byte & 0x0f]);
  }
  return token;
}

ScriptedAnswer applied_then_failed(int status, std::string body) {
  ScriptedAnswer answer{ScriptedAnswer::Kind::AppliedReply, status, std::move(body)};
  // Only an empty body gets the built-in page and the HTML content type; a given body keeps the
  // JSON default. Status 502 with no body yields a page headed "502 Bad Gateway".
  if (answer.body.empty()) {
    answer.body = "<html><head><title>" + std::to_string(status) + " Bad Gateway</title></head><body><h1>" +
                  std::to_string(status) + " Bad Gateway</h1></body></html>";
    answer.content_type = "text/html";
  }
  return answer;
}

}  // namespace korvane::testing
