#include "support/fake_cloud/sample_hotel.h"

namespace korvane::testing {

namespace {

nlohmann::json role(const char* key, const char* name) { return nlohmann::json{{"key", key}, {"name", name}}; }

}  // namespace

HotelSeed sample_hotel() {
  HotelSeed seed;
  seed.properties = {
      {kSamplePropertyId, "Harbour View Hotel", "EUR", "Europe/Lisbon"},
      {kOtherPropertyId, "Seaside Lodge", "GBP", "Europe/London"},
  };
  seed.users = {
      {"0d1e2f3a-4b5c-4d6e-8f7a-1b2c3d4e5f60", kManagerEmail, kManagerPassword, "Marta", "Silva", kSamplePropertyId,
       nlohmann::json::array({role("GENERAL_MANAGER", "General manager")}),
       {"users.manage", "settings.manage", "rooms.view", "reservations.view", "reservations.create", "stays.view",
        "stays.check_in", "stays.check_out", "folios.view", "payments.record", "inventory.view", "inventory.adjust",
        "staff.view", "attendance.record", "assets.view", "assets.move", "pos.create_order", "pos.complete_order",
        "pos.void_order", "production.view", "production.update", "finance.view", "finance.owner_house.manage",
        "finance.reverse", "communications.view", "communications.send"}},
      {"1e2f3a4b-5c6d-4e7f-9a8b-2c3d4e5f6a71", kBartenderEmail, kBartenderPassword, "Rui", "Costa", kSamplePropertyId,
       nlohmann::json::array({"BARTENDER"}),
       {"pos.create_order", "pos.complete_order", "production.view", "production.update", "communications.view",
        "communications.send"}},
      {"2f3a4b5c-6d7e-4f8a-8b9c-3d4e5f6a7b82", kCashierEmail, kCashierPassword, "Ana", "Pereira", kSamplePropertyId,
       nlohmann::json::array({role("CASHIER", "Cashier")}),
       {"pos.create_order", "pos.complete_order", "communications.view"}},
      {"3a4b5c6d-7e8f-4a9b-9c0d-4e5f6a7b8c93", kFrontDeskEmail, kFrontDeskPassword, "Joana", "Santos",
       kSamplePropertyId, nlohmann::json::array({"FRONT_DESK", role("NIGHT_AUDIT", "Night audit")}),
       {"rooms.view", "reservations.view", "reservations.create", "stays.view", "stays.check_in", "stays.check_out",
        "folios.view", "payments.record", "communications.view", "communications.send"}},
      {"4b5c6d7e-8f9a-4b0c-8d1e-5f6a7b8c9da4", kOtherAdminEmail, kOtherAdminPassword, "Tom", "Hughes",
       kOtherPropertyId, nlohmann::json::array({role("GENERAL_MANAGER", "General manager")}),
       {"users.manage", "settings.manage", "rooms.view"}},
  };
  return seed;
}

}  // namespace korvane::testing
