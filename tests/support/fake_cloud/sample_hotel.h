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

// "Harbour View Hotel" (Lagos, NGN): one account per role (general manager,
// front desk, restaurant waiter, bartender, cashier, kitchen, finance
// controller, an owner's stakeholder who may only read the statement, and a
// housekeeper who may only see rooms); plus a second hotel with an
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
inline constexpr const char* kWaiterEmail = "waiter@harbourview.test";
inline constexpr const char* kWaiterPassword = "harbour-waiter-2024";
inline constexpr const char* kKitchenEmail = "kitchen@harbourview.test";
inline constexpr const char* kKitchenPassword = "harbour-kitchen-2024";
inline constexpr const char* kFinanceEmail = "finance@harbourview.test";
inline constexpr const char* kFinancePassword = "harbour-finance-2024";
inline constexpr const char* kStakeholderEmail = "stakeholder@harbourview.test";
inline constexpr const char* kStakeholderPassword = "harbour-owner-2024";
inline constexpr const char* kRoomsOnlyEmail = "rooms@harbourview.test";
inline constexpr const char* kRoomsOnlyPassword = "harbour-rooms-2024";
inline constexpr const char* kOtherAdminEmail = "admin@seasidelodge.test";
inline constexpr const char* kOtherAdminPassword = "seaside-admin-2024";

// User ids (UUIDs: conversations and approvals name people by them).
inline constexpr const char* kManagerId = "0d1e2f3a-4b5c-4d6e-8f7a-1b2c3d4e5f60";
inline constexpr const char* kBartenderId = "1e2f3a4b-5c6d-4e7f-9a8b-2c3d4e5f6a71";
inline constexpr const char* kCashierId = "2f3a4b5c-6d7e-4f8a-8b9c-3d4e5f6a7b82";
inline constexpr const char* kFrontDeskId = "3a4b5c6d-7e8f-4a9b-9c0d-4e5f6a7b8c93";
inline constexpr const char* kOtherAdminId = "4b5c6d7e-8f9a-4b0c-8d1e-5f6a7b8c9da4";
inline constexpr const char* kWaiterId = "5c6d7e8f-9a0b-4c1d-9e2f-6a7b8c9d0eb5";
inline constexpr const char* kKitchenId = "6d7e8f9a-0b1c-4d2e-8f3a-7b8c9d0e1fc6";
inline constexpr const char* kFinanceId = "7e8f9a0b-1c2d-4e3f-9a4b-8c9d0e1f2ad7";
inline constexpr const char* kStakeholderId = "8f9a0b1c-2d3e-4f4a-8b5c-9d0e1f2a3be8";
inline constexpr const char* kRoomsOnlyId = "9a0b1c2d-3e4f-4a5b-9c6d-0e1f2a3b4cf9";

}  // namespace korvane::testing
