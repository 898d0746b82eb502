#pragma once
// The small hotel the fake cloud is seeded with, for tests and for the local
// sample cloud that scripts/run starts.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace korvane::testing {

struct CloudProperty {
  std::string id;
  std::string name;
  std::string currency;
  std::string timezone;
};

struct CloudUser {
  std::string id;
  std::string email;  // lower case: the sign-in compares it exactly
  std::string password;
  std::string first_name;
  std::string last_name;
  std::string property_id;
  // Role entries exactly as the cloud lists them: bare keys or {key, name}.
  nlohmann::json roles = nlohmann::json::array();
  std::vector<std::string> permissions;
};

struct HotelSeed {
  std::vector<CloudProperty> properties;
  std::vector<CloudUser> users;
};

// "Harbour View Hotel": a general manager who may approve workstations, a
// bartender, a cashier and a front-desk agent; plus a second hotel with an
// administrator of its own, for workstation-binding cases.
[[nodiscard]] HotelSeed sample_hotel();

inline constexpr const char* kSamplePropertyId = "5b0e7f3a-2c4d-4e8f-9a1b-3c5d7e9f1a2b";
inline constexpr const char* kOtherPropertyId = "8d2f4b6a-1e3c-4a5b-8c7d-9e0f1a2b3c4d";

inline constexpr const char* kManagerEmail = "manager@harbourview.test";
inline constexpr const char* kManagerPassword = "harbour-manager-2024";
inline constexpr const char* kBartenderEmail = "bartender@harbourview.test";
inline constexpr const char* kBartenderPassword = "harbour-bar-2024";
inline constexpr const char* kCashierEmail = "cashier@harbourview.test";
inline constexpr const char* kCashierPassword = "harbour-cash-2024";
inline constexpr const char* kFrontDeskEmail = "frontdesk@harbourview.test";
inline constexpr const char* kFrontDeskPassword = "harbour-desk-2024";
inline constexpr const char* kOtherAdminEmail = "admin@seasidelodge.test";
inline constexpr const char* kOtherAdminPassword = "seaside-admin-2024";

}  // namespace korvane::testing
