/*
 * Builds the seed data the fake cloud starts from: two hotels and the accounts that can sign in to
 * them. Area permission lists are defined once, then joined with per-account extras, so that a
 * change to one area list reaches every account built from it. The identifiers, emails and
 * passwords come from the constants in the header, which lets tests name an account without
 * searching the seed. Each call returns a fresh, independent copy.
 */
#include "support/fake_cloud/sample_hotel.h"

namespace korvane::testing {

namespace {

// Yields one JSON object, not an array: nlohmann reads a brace list of pairs that all start with a
// string as an object, so role("CASHIER", "Cashier") becomes {"key": "CASHIER", "name":
// "Cashier"}.
nlohmann::json role(const char* key, const char* name) { return nlohmann::json{{"key", key}, {"name", name}}; }

// The permissions each area checks. Earlier names some accounts carried
// ("payments.record", "production.view", ...) stay on them so sign-in
// replies do not change for existing workstations.
const std::vector<std::string> kFrontDesk = {
    "rooms.view",      "rooms.change_status", "reservations.view", "reservations.create", "reservations.update",
    "stays.view",      "stays.check_in",      "stays.check_out",   "guests.update",       "payments.receive"};
const std::vector<std::string> kOperations = {"inventory.view",   "inventory.issue", "inventory.receive",
                                              "inventory.adjust", "staff.view",      "attendance.manage",
                                              "assets.view",      "assets.manage"};
const std::vector<std::string> kPos = {"pos.view", "pos.create_order", "pos.complete_order", "pos.void_order",
                                       "pos.prepare_order"};
const std::vector<std::string> kFinance = {"finance.view", "finance.owner_house.manage", "finance.reverse"};
const std::vector<std::string> kMessages = {"communications.view", "communications.send"};

// Concatenates the groups in the order given and does not remove duplicates, so a permission
// placed in two groups would be listed twice. For the waiter, two point-of-sale entries plus
// kMessages give four: pos.view, pos.create_order, communications.view, communications.send.
std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> groups) {
  std::vector<std::string> all;
  for (const auto& group : groups) all.insert(all.end(), group.begin(), group.end());
  return all;
}

}  // namespace

HotelSeed sample_hotel() {
  HotelSeed seed;
  seed.properties = {
      {kSamplePropertyId, "Harbour View Hotel", "NGN", "Africa/Lagos"},
      {kOtherPropertyId, "Seaside Lodge", "GBP", "Europe/London"},
  };
  // The fields are filled by position, in the order CloudUser declares them. Neighbouring fields
  // are plain strings, so two swapped values still compile. Role entries deliberately mix both
  // shapes: the bartender has a bare key, the front desk has a bare key and an object, and the
  // others have objects. The permission sets differ in small ways too: the cashier can view
  // communications but not send, and the waiter can create an order but not complete it.
  seed.users = {
      {kManagerId, kManagerEmail, kManagerPassword, "Marta", "Silva", kSamplePropertyId,
       nlohmann::json::array({role("GENERAL_MANAGER", "General manager")}),
       joined({{"users.manage", "settings.manage"},
               kFrontDesk,
               kOperations,
               kPos,
               kFinance,
               kMessages,
               {"folios.view", "payments.record", "attendance.record", "assets.move", "production.view",
                "production.update"}})},
      {kBartenderId, kBartenderEmail, kBartenderPassword, "Rui", "Costa", kSamplePropertyId,
       nlohmann::json::array({"BARTENDER"}),
       joined({{"pos.view", "pos.create_order", "pos.complete_order", "pos.prepare_order"},
               kMessages,
               {"production.view", "production.update"}})},
      {kCashierId, kCashierEmail, kCashierPassword, "Ana", "Pereira", kSamplePropertyId,
       nlohmann::json::array({role("CASHIER", "Cashier")}),
       {"pos.view", "pos.create_order", "pos.complete_order", "communications.view"}},
      {kFrontDeskId, kFrontDeskEmail, kFrontDeskPassword, "Joana", "Santos", kSamplePropertyId,
       nlohmann::json::array({"FRONT_DESK", role("NIGHT_AUDIT", "Night audit")}),
       joined({kFrontDesk, kMessages, {"folios.view", "payments.record"}})},
      {kOtherAdminId, kOtherAdminEmail, kOtherAdminPassword, "Tom", "Hughes", kOtherPropertyId,
       nlohmann::json::array({role("GENERAL_MANAGER", "General manager")}),
       {"users.manage", "settings.manage", "rooms.view"}},
      {kWaiterId, kWaiterEmail, kWaiterPassword, "Chidi", "Okafor", kSamplePropertyId,
       nlohmann::json::array({role("RESTAURANT_WAITER", "Restaurant waiter")}),
       joined({{"pos.view", "pos.create_order"}, kMessages})},
      {kKitchenId, kKitchenEmail, kKitchenPassword, "Bola", "Adeyemi", kSamplePropertyId,
       nlohmann::json::array({role("KITCHEN_STAFF", "Kitchen staff")}), joined({{"pos.prepare_order"}, kMessages})},
      {kFinanceId, kFinanceEmail, kFinancePassword, "Ngozi", "Eze", kSamplePropertyId,
       nlohmann::json::array({role("FINANCE_CONTROLLER", "Finance controller")}), joined({kFinance, kMessages})},
      {kStakeholderId, kStakeholderEmail, kStakeholderPassword, "Tunde", "Bakare", kSamplePropertyId,
       nlohmann::json::array({role("STAKEHOLDER", "Owner's representative")}), {"finance.view"}},
      {kRoomsOnlyId, kRoomsOnlyEmail, kRoomsOnlyPassword, "Amaka", "Nwosu", kSamplePropertyId,
       nlohmann::json::array({role("HOUSEKEEPING", "Housekeeping")}), {"rooms.view"}},
  };
  return seed;
}

}  // namespace korvane::testing
