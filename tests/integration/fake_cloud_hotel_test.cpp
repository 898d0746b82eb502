// The fake cloud's hotel model over loopback: what one route writes the
// others read, references that make a repeat harmless, amounts kept exact in
// decimal text, and the control routes that script faults over HTTP.
#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>

#include <thread>

#include "support/fake_cloud/fake_cloud.h"
#include "support/fake_cloud/hotel_money.h"
#include "support/fake_cloud/hotel_seed.h"
#include "support/loopback_only.h"

namespace korvane {
namespace {

using nlohmann::json;
namespace seeded = testing::seeded;

struct Answer {
  int status = 0;  // 0: no HTTP answer
  json body;
};

class FakeCloudHotel : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::clear_proxy_environment();
    ASSERT_TRUE(cloud_.start());
  }
  void TearDown() override { cloud_.stop(); }

  httplib::Client client() const {
    httplib::Client http("127.0.0.1", cloud_.port());
    http.set_read_timeout(std::chrono::seconds(30));
    return http;
  }

  // The access cookie of a fresh session for `email`.
  std::string sign_in(const char* email, const char* password) {
    auto http = client();
    const auto reply = http.Post("/api/v1/auth/login", json{{"email", email}, {"password", password}}.dump(),
                                 "application/json");
    EXPECT_TRUE(reply && reply->status == 200);
    if (!reply) return {};
    for (const auto& [name, value] : reply->headers) {
      if (name == "Set-Cookie" && value.starts_with("vardeliqo_access=")) return value.substr(0, value.find(';'));
    }
    return {};
  }

  Answer call(const std::string& cookie, const std::string& method, const std::string& path, const json& body = {}) {
    auto http = client();
    const httplib::Headers headers = {{"Cookie", cookie}};
    const std::string full = "/api/v1/" + path;
    httplib::Result reply = method == "GET"     ? http.Get(full, headers)
                            : method == "PATCH" ? http.Patch(full, headers, body.dump(), "application/json")
                                                : http.Post(full, headers, body.dump(), "application/json");
    if (!reply) return {};
    return {reply->status, json::parse(reply->body, nullptr, false)};
  }

  Answer control(const std::string& method, const std::string& path, const json& body = {}) {
    auto http = client();
    httplib::Result reply = method == "DELETE" ? http.Delete(path) : http.Post(path, body.dump(), "application/json");
    if (!reply) return {};
    return {reply->status, json::parse(reply->body, nullptr, false)};
  }

  const json* find(const json& list, std::string_view id) {
    for (const json& entry : list) {
      if (entry.value("id", "") == id) return &entry;
    }
    return nullptr;
  }

  testing::FakeCloud cloud_;
};

json order(std::string_view reference, std::string_view item, double quantity) {
  return {{"clientReference", reference},
          {"orderType", "TAKEAWAY"},
          {"action", "SEND"},
          {"items", json::array({{{"menuItemId", item}, {"quantity", quantity}}})}};
}

// Every register can be tried from the asset form, which takes a trimmed
// code of at least 8 characters.
TEST_F(FakeCloudHotel, EverySeededAssetCodeFitsTheAssetFormAndMoves) {
  const std::string manager = sign_in(testing::kManagerEmail, testing::kManagerPassword);
  const json assets = call(manager, "GET", "assets").body;
  ASSERT_TRUE(assets.contains("items"));
  ASSERT_FALSE(assets["items"].empty());
  for (const json& asset : assets["items"]) {
    const std::string code = asset.value("qrCode", "");
    EXPECT_GE(code.size(), 8u) << code;
    EXPECT_EQ(code.find(' '), std::string::npos) << code;
  }
  EXPECT_EQ(call(manager, "POST", "assets/check-out", {{"qrCode", seeded::kAssetOnPremises}, {"purpose", "REPAIR"}}).status / 100,
            2);
  EXPECT_EQ(call(manager, "POST", "assets/check-in", {{"qrCode", seeded::kAssetOffPremises}}).status / 100, 2);
}

TEST_F(FakeCloudHotel, CheckInAndCheckOutMoveTheStayTheReservationAndTheRoomTogether) {
  const std::string desk = sign_in(testing::kFrontDeskEmail, testing::kFrontDeskPassword);
  const Answer checked_in = call(desk, "POST", "stays/check-in",
                                 {{"reservationId", seeded::kArrivalReservation}, {"roomId", seeded::kArrivalRoom},
                                  {"depositAmount", "20000.50"}, {"paymentMethodId", seeded::kCash}});
  ASSERT_EQ(checked_in.status, 201) << checked_in.body;
  const std::string stay_id = checked_in.body["stay"]["id"];
  // Two nights at 45000.00, less the deposit.
  EXPECT_EQ(checked_in.body["balance"], "69999.50");

  const json front_desk = call(desk, "GET", "stays/front-desk-bootstrap").body;
  EXPECT_EQ((*find(front_desk["rooms"], seeded::kArrivalRoom))["currentStatus"], "OCCUPIED");
  EXPECT_EQ((*find(front_desk["reservations"], seeded::kArrivalReservation))["status"], "CHECKED_IN");
  EXPECT_EQ((*find(front_desk["stays"], stay_id))["status"], "IN_HOUSE");

  // Checking out with money still owed is refused and changes nothing.
  const Answer owed = call(desk, "POST", "stays/check-out", {{"stayId", stay_id}});
  EXPECT_EQ(owed.status, 409);
  EXPECT_EQ(owed.body["code"], "STAY_BALANCE_OUTSTANDING");
  const Answer out = call(desk, "POST", "stays/check-out",
                          {{"stayId", stay_id}, {"paymentAmount", 69999.5}, {"paymentMethodId", seeded::kCash}});
  ASSERT_EQ(out.status, 200) << out.body;
  EXPECT_EQ(out.body["balance"], "0.00");
  const json rooms = call(desk, "GET", "rooms").body;
  EXPECT_EQ((*find(rooms, seeded::kArrivalRoom))["currentStatus"], "DIRTY");
}

TEST_F(FakeCloudHotel, FolioAmountsStayExactInDecimalText) {
  const std::string desk = sign_in(testing::kFrontDeskEmail, testing::kFrontDeskPassword);
  const std::string payments = std::string("stays/") + seeded::kFolioStay + "/payments";
  // Ten payments of 0.10 given as JSON numbers: binary fractions must not leak.
  for (int i = 0; i < 10; ++i) {
    ASSERT_EQ(call(desk, "POST", payments, {{"paymentMethodId", seeded::kCash}, {"amount", 0.1}}).status, 201);
  }
  const Answer charge =
      call(desk, "POST", std::string("stays/") + seeded::kFolioStay + "/charges",
           {{"chargeType", "FOOD"}, {"description", "Minibar"}, {"quantity", 3}, {"unitPrice", "1250.35"}});
  ASSERT_EQ(charge.status, 201) << charge.body;
  EXPECT_EQ(charge.body["charge"]["totalAmount"], "3751.05");
  // 61500.00 - 1.00 + 3751.05
  EXPECT_EQ(charge.body["balance"], "65250.05");
  const json summary = call(desk, "GET", std::string("stays/") + seeded::kFolioStay + "/checkout-summary").body;
  EXPECT_EQ(summary["balance"], "65250.05");

  const struct {
    const char* label;
    json payment;
    int status;
    const char* code;
  } refusals[] = {
      {"card without reference", {{"paymentMethodId", seeded::kCard}, {"amount", 10}}, 422,
       "PAYMENT_REFERENCE_REQUIRED"},
      {"credit account", {{"paymentMethodId", seeded::kCreditAccount}, {"amount", 10}}, 422,
       "PAYMENT_METHOD_NOT_ALLOWED"},
      {"inactive method", {{"paymentMethodId", seeded::kInactiveMethod}, {"amount", 10}, {"reference", "CHQ-1"}}, 422,
       "PAYMENT_METHOD_NOT_FOUND"},
      {"zero", {{"paymentMethodId", seeded::kCash}, {"amount", "0.00"}}, 422, "VALIDATION_ERROR"},
      {"three decimals as text", {{"paymentMethodId", seeded::kCash}, {"amount", "1.005"}}, 422, "VALIDATION_ERROR"},
  };
  for (const auto& refusal : refusals) {
    SCOPED_TRACE(refusal.label);
    const Answer refused = call(desk, "POST", payments, refusal.payment);
    EXPECT_EQ(refused.status, refusal.status);
    EXPECT_EQ(refused.body["code"], refusal.code);
  }
  EXPECT_EQ(call(desk, "GET", std::string("stays/") + seeded::kFolioStay + "/checkout-summary").body["balance"],
            "65250.05");
}

TEST_F(FakeCloudHotel, ARepeatedClientReferenceNeverMakesASecondOrderSettlementOrMessage) {
  const std::string bar = sign_in(testing::kBartenderEmail, testing::kBartenderPassword);
  const Answer first = call(bar, "POST", "pos/BAR/orders", order("DESKTOP-repeat-1", seeded::kStarLager, 2));
  ASSERT_EQ(first.status, 201) << first.body;
  EXPECT_EQ(first.body["status"], "SENT");
  const Answer again = call(bar, "POST", "pos/BAR/orders", order("DESKTOP-repeat-1", seeded::kStarLager, 2));
  EXPECT_EQ(again.status, 409);
  EXPECT_EQ(again.body["code"], "POS_ORDER_ALREADY_CREATED");
  const json bootstrap = call(bar, "GET", "pos/BAR/bootstrap").body;
  int with_reference = 0;
  for (const json& open : bootstrap["orders"]) with_reference += open["clientReference"] == "DESKTOP-repeat-1";
  EXPECT_EQ(with_reference, 1);
  // Stock was taken once: 48 - 2.
  for (const json& category : bootstrap["categories"]) {
    for (const json& item : category["items"]) {
      if (item["id"] == seeded::kStarLager) {
        EXPECT_EQ(item["availableQuantity"], "46.00");
      }
    }
  }

  const std::string finance = sign_in(testing::kFinanceEmail, testing::kFinancePassword);
  const json settlement = {{"clientReference", "desktop-owner-0c7e"}, {"beneficiary", "Owner/MD"},
                           {"amount", 2000.25},                      {"paymentAccountId", seeded::kBankAccount},
                           {"settlementReference", "TRF-1"},         {"purpose", "Owner House Account settlement"},
                           {"approvalReference", "MD-OK-7"},         {"approvedById", testing::kManagerId},
                           {"transactionDate", testing::HotelClock{}.date_text(0)}};
  const Answer settled = call(finance, "POST", "finance/owner-house/settlements", settlement);
  ASSERT_EQ(settled.status, 201) << settled.body;
  const Answer resent = call(finance, "POST", "finance/owner-house/settlements", settlement);
  EXPECT_EQ(resent.status, 200);
  EXPECT_EQ(resent.body["transaction"]["id"], settled.body["transaction"]["id"]);
  // 252000.00 - 2000.25, once.
  EXPECT_EQ(resent.body["outstandingBalance"], "249999.75");

  const std::string manager = sign_in(testing::kManagerEmail, testing::kManagerPassword);
  const std::string messages = std::string("communications/conversations/") + seeded::kEmptyConversation + "/messages";
  const json message = {{"body", "  Please count the float.  "}, {"clientReference", "3f2c1b0a-9e8d-4c7b-a6f5-e4d3c2b1a090"}};
  const Answer sent = call(manager, "POST", messages, message);
  ASSERT_EQ(sent.status, 201) << sent.body;
  EXPECT_EQ(sent.body["body"], "Please count the float.");
  EXPECT_EQ(call(manager, "POST", messages, message).body["id"], sent.body["id"]);
  EXPECT_EQ(call(manager, "GET", messages).body["items"].size(), 1u);
  // The cashier sees it as one unread message until the read mark.
  const std::string cashier = sign_in(testing::kCashierEmail, testing::kCashierPassword);
  EXPECT_EQ((*find(call(cashier, "GET", "communications/conversations").body, seeded::kEmptyConversation))["unreadCount"],
            1);
  call(cashier, "POST", std::string("communications/conversations/") + seeded::kEmptyConversation + "/read", json::object());
  EXPECT_EQ((*find(call(cashier, "GET", "communications/conversations").body, seeded::kEmptyConversation))["unreadCount"],
            0);
}

// A folio payment, split payment or charge is posted once per client
// reference on its route: a repeat answers the first's result, and one that
// arrives while the first is still in progress (taken, applied late) waits
// for it rather than posting a second line.
TEST_F(FakeCloudHotel, AFolioLineSentAgainUnderItsReferenceIsPostedOnce) {
  const std::string desk = sign_in(testing::kFrontDeskEmail, testing::kFrontDeskPassword);
  const std::string stay = std::string("stays/") + seeded::kFolioStay;
  const auto lines = [&] {
    const json summary = call(desk, "GET", stay + "/checkout-summary").body;
    std::size_t payments = 0;
    std::size_t charges = 0;
    for (const json& folio : summary["stay"]["folios"]) {
      payments += folio["payments"].size();
      charges += folio["charges"].size();
    }
    return std::pair{payments, charges};
  };
  const auto [payments_before, charges_before] = lines();

  const struct {
    const char* label;
    std::string path;
    json body;
  } cases[] = {
      {"payment", stay + "/payments", {{"paymentMethodId", seeded::kCash}, {"amount", "5000.00"}}},
      {"split payment",
       stay + "/payments/split",
       {{"payments", json::array({{{"paymentMethodId", seeded::kCash}, {"amount", 100}},
                                  {{"paymentMethodId", seeded::kCash}, {"amount", 200}}})}}},
      {"charge", stay + "/charges", {{"chargeType", "FOOD"}, {"description", "Minibar"}, {"quantity", 1}, {"unitPrice", 900}}},
  };
  int n = 0;
  for (const auto& line : cases) {
    SCOPED_TRACE(line.label);
    json body = line.body;
    body["clientReference"] = "0d9c8b7a-6f5e-4d3c-9b2a-1f0e9d8c7b6" + std::to_string(n++);
    const Answer first = call(desk, "POST", line.path, body);
    ASSERT_EQ(first.status, 201) << first.body;
    const Answer again = call(desk, "POST", line.path, body);
    EXPECT_EQ(again.status, 201);
    EXPECT_EQ(again.body, first.body);
    // Another reference is another line.
    body["clientReference"] = "0d9c8b7a-6f5e-4d3c-9b2a-1f0e9d8c7c6" + std::to_string(n++);
    EXPECT_EQ(call(desk, "POST", line.path, body).status, 201);
  }
  // payment twice, split twice (two each), charge twice.
  EXPECT_EQ(lines(), (std::pair{payments_before + 2 + 4, charges_before + 2}));

  // The first is taken and applied late; its repeat waits for it and answers its result.
  const json late = {{"paymentMethodId", seeded::kCash}, {"amount", "250.00"}, {"clientReference", "late-payment-1"}};
  // Done after ten seconds at the latest, or when released: a release that came
  // before the request took its script cannot leave it waiting for ever.
  cloud_.apply_late("POST", testing::api_path(stay + "/payments"), std::chrono::seconds(10));
  // The route's log already holds the posts above: wait for these two beyond them.
  const auto posts = [&] { return cloud_.count("POST", testing::api_path(stay + "/payments")); };
  const std::size_t posts_before = posts();
  Answer first;
  std::thread taken([&] { first = call(desk, "POST", stay + "/payments", late); });
  for (int i = 0; i < 6000 && posts() < posts_before + 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  Answer repeat;
  std::thread again([&] { repeat = call(desk, "POST", stay + "/payments", late); });
  for (int i = 0; i < 6000 && posts() < posts_before + 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // Both are at the cloud and nothing is posted yet.
  EXPECT_EQ(lines().first, payments_before + 6);
  cloud_.release_hangs();
  taken.join();
  again.join();
  EXPECT_EQ(first.status, 201) << first.body;
  EXPECT_EQ(repeat.status, 201) << repeat.body;
  EXPECT_EQ(repeat.body, first.body);
  EXPECT_EQ(lines().first, payments_before + 7);

  // A refused first request leaves its reference free: the same reference is then posted.
  const json refused = {{"paymentMethodId", seeded::kCard}, {"amount", 10}, {"clientReference", "refused-first"}};
  EXPECT_EQ(call(desk, "POST", stay + "/payments", refused).status, 422);
  json fixed = refused;
  fixed["reference"] = "POS-1";
  EXPECT_EQ(call(desk, "POST", stay + "/payments", fixed).status, 201);
  EXPECT_EQ(lines().first, payments_before + 8);
}

TEST_F(FakeCloudHotel, BusinessRulesRefuseWithTheirOwnCodes) {
  const std::string manager = sign_in(testing::kManagerEmail, testing::kManagerPassword);
  const std::string cashier = sign_in(testing::kCashierEmail, testing::kCashierPassword);
  const std::string stakeholder = sign_in(testing::kStakeholderEmail, testing::kStakeholderPassword);
  const std::string served = std::string("pos/RESTAURANT/orders/") + seeded::kServedOrder + "/complete";
  const json owner_posting = {{"clientReference", "c1"},       {"type", "OWNER_CREDIT_PURCHASE"},
                              {"beneficiary", "Chief Adewale"}, {"purpose", "Lunch meeting"},
                              {"approvalReference", "MD-1"},    {"approvedById", testing::kManagerId},
                              {"recoverable", true}};
  const struct {
    const char* label;
    const std::string* who;
    const char* method;
    std::string path;
    json body;
    int status;
    const char* code;
  } cases[] = {
      {"not served", &cashier, "POST", std::string("pos/RESTAURANT/orders/") + seeded::kSentOrder + "/complete",
       {{"payments", json::array({{{"paymentMethodId", seeded::kCash}, {"amount", 7000}}})}}, 409,
       "POS_ORDER_NOT_SERVED"},
      {"already completed", &cashier, "POST",
       std::string("pos/RESTAURANT/orders/") + seeded::kCompletedOrder + "/complete",
       {{"payments", json::array({{{"paymentMethodId", seeded::kCash}, {"amount", 12500}}})}}, 409,
       "POS_ORDER_ALREADY_COMPLETED"},
      {"payments short of the total", &cashier, "POST", served,
       {{"payments", json::array({{{"paymentMethodId", seeded::kCash}, {"amount", 20999.99}}})}}, 422,
       "POS_PAYMENT_TOTAL_MISMATCH"},
      {"unknown stay", &cashier, "POST", served, {{"postToRoom", true}, {"stayId", "stay-nobody"}}, 422,
       "POS_STAY_NOT_FOUND"},
      {"the caller as approver", &manager, "POST", served, {{"ownerHouse", owner_posting}}, 422,
       "OWNER_HOUSE_SELF_APPROVAL"},
      {"out of stock", &cashier, "POST", "pos/BAR/orders", order("DESKTOP-none-left", seeded::kHennessy, 1), 409,
       "POS_ITEM_OUT_OF_STOCK"},
      {"transfer into an occupied room", &manager, "POST",
       std::string("stays/") + seeded::kDueOutStay + "/transfer-room",
       {{"roomId", seeded::kFolioRoom}, {"reason", "Noise"}}, 409, "ROOM_NOT_AVAILABLE"},
      {"settle more than owed", &manager, "POST", "finance/owner-house/settlements",
       {{"clientReference", "s-big"}, {"beneficiary", "Owner/MD"}, {"amount", 252000.01},
        {"paymentAccountId", seeded::kCashAccount}, {"settlementReference", "CASH-9"}, {"purpose", "Settle"},
        {"approvalReference", "MD-2"}, {"approvedById", testing::kFinanceId},
        {"transactionDate", testing::HotelClock{}.date_text(0)}},
       409, "OWNER_HOUSE_SETTLEMENT_EXCEEDS_BALANCE"},
      {"reverse twice", &manager, "POST",
       std::string("finance/owner-house/transactions/") + seeded::kOwnerReversed + "/reverse",
       {{"reason", "Wrong account"}}, 409, "OWNER_HOUSE_TRANSACTION_ALREADY_REVERSED"},
      {"reverse unknown", &manager, "POST",
       "finance/owner-house/transactions/00000000-0000-4000-8000-000000000000/reverse", {{"reason", "Wrong account"}},
       404, "OWNER_HOUSE_TRANSACTION_NOT_FOUND"},
      {"a member of the wrong type", &manager, "POST", "reservations/desktop",
       {{"clientReference", "r-typed"}, {"guest", {{"firstName", "Ada"}, {"lastName", "Obi"}}},
        {"arrivalDate", "2030-01-02"}, {"departureDate", "2030-01-03"},
        {"rooms", json::array({{{"roomId", seeded::kFreeRoom}, {"adults", "two"}}})}},
       422, "VALIDATION_ERROR"},
      {"reserve a room out of order", &manager, "POST", "reservations/desktop",
       {{"clientReference", "r-broken"}, {"guest", {{"firstName", "Ada"}, {"lastName", "Obi"}}},
        {"arrivalDate", "2030-01-02"}, {"departureDate", "2030-01-03"},
        {"rooms", json::array({{{"roomId", seeded::kOutOfOrderRoom}, {"adults", 1}}})}},
       409, "ROOM_NOT_AVAILABLE"},
      {"a stakeholder may not settle", &stakeholder, "POST", "finance/owner-house/settlements", json::object(), 403,
       "PERMISSION_DENIED"},
      {"a cashier may not void", &cashier, "POST",
       std::string("pos/RESTAURANT/orders/") + seeded::kSentOrder + "/void", {{"reason", "Wrong table"}}, 403,
       "PERMISSION_DENIED"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const Answer refused = call(*c.who, c.method, c.path, c.body);
    EXPECT_EQ(refused.status, c.status) << refused.body;
    EXPECT_EQ(refused.body["code"], c.code);
  }
  // None of them changed the order, the balance or the stock.
  const json orders = call(cashier, "GET", "pos/RESTAURANT/bootstrap").body["orders"];
  EXPECT_EQ((*find(orders, seeded::kServedOrder))["status"], "SERVED");
  const json statement = call(stakeholder, "GET", "finance/owner-house?month=" +
                                                      testing::HotelClock{}.date_text(0).substr(0, 7)).body;
  EXPECT_EQ(statement["summary"]["outstandingBalance"], seeded::kOwnerHouseBalanceAtStart);

  // An independent approver lets the same order go to the owner's account.
  json approved = owner_posting;
  approved["approvedById"] = testing::kFinanceId;
  const Answer completed = call(manager, "POST", served, {{"ownerHouse", approved}});
  ASSERT_EQ(completed.status, 200) << completed.body;
  EXPECT_EQ(completed.body["status"], "COMPLETED");
  const json after = call(stakeholder, "GET", "finance/owner-house?month=" +
                                                  testing::HotelClock{}.date_text(0).substr(0, 7)).body;
  EXPECT_EQ(after["summary"]["outstandingBalance"], "273000.00");  // + the order's 21000.00
}

TEST_F(FakeCloudHotel, TheControlRouteScriptsFaultsOverHttp) {
  const std::string bar = sign_in(testing::kBartenderEmail, testing::kBartenderPassword);
  EXPECT_EQ(control("POST", "/__control/faults", {{"method", "GET"}, {"path", "pos/BAR/bootstrap"}, {"fault", "fail"},
                                                  {"status", 500}, {"body", {{"code", "DOWN"}, {"message", "Down."}}}})
                .status,
            200);
  const Answer failed = call(bar, "GET", "pos/BAR/bootstrap");
  EXPECT_EQ(failed.status, 500);
  EXPECT_EQ(failed.body["code"], "DOWN");
  EXPECT_EQ(call(bar, "GET", "pos/BAR/bootstrap").status, 200);  // times defaults to one

  EXPECT_EQ(control("POST", "/__control/faults",
                    {{"method", "GET"}, {"path", "/api/v1/pos/BAR/bootstrap"}, {"fault", "close"}})
                .status,
            200);
  EXPECT_EQ(call(bar, "GET", "pos/BAR/bootstrap").status, 0);

  // A late answer: the order is made although the answer has not come yet.
  EXPECT_EQ(control("POST", "/__control/faults",
                    {{"method", "POST"}, {"path", "pos/BAR/orders"}, {"fault", "late"}, {"delayMs", 0}})
                .status,
            200);
  std::thread late([&] { call(bar, "POST", "pos/BAR/orders", order("DESKTOP-late-1", seeded::kChapman, 1)); });
  bool made = false;
  for (int i = 0; i < 500 && !made; ++i) {
    cloud_.with_hotel([&](testing::HotelModel& hotel) { made = hotel.order_by_reference("BAR", "DESKTOP-late-1"); });
    if (!made) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(made);
  EXPECT_EQ(control("DELETE", "/__control/faults").status, 200);  // lets the late answer out
  late.join();

  const Answer bad = control("POST", "/__control/faults", {{"method", "GET"}, {"path", "rooms"}, {"fault", "explode"}});
  EXPECT_EQ(bad.status, 400);
  EXPECT_EQ(bad.body["code"], "CONTROL_INVALID");
  // Control requests are not in the log the tests count.
  for (const auto& request : cloud_.requests()) EXPECT_FALSE(request.path.starts_with("/__control"));
}

TEST_F(FakeCloudHotel, TheNamesControlRouteRenamesATableAndAMenuItemForLaterReplies) {
  const std::string bar = sign_in(testing::kBartenderEmail, testing::kBartenderPassword);
  const std::string lounge = "\u202eLounge 1";
  const std::string lager = "\u202egpj.exe";
  EXPECT_EQ(control("POST", "/__control/pos/names", {{"kind", "table"}, {"id", "B1"}, {"name", lounge}}).status, 200);
  EXPECT_EQ(control("POST", "/__control/pos/names", {{"kind", "menuItem"}, {"id", seeded::kStarLager}, {"name", lager}}).status,
            200);
  const json bootstrap = call(bar, "GET", "pos/BAR/bootstrap").body;
  bool table_renamed = false;
  for (const json& table : bootstrap["tables"]) table_renamed = table_renamed || (table["id"] == "B1" && table["name"] == lounge);
  EXPECT_TRUE(table_renamed);
  bool item_renamed = false;
  for (const json& category : bootstrap["categories"]) {
    for (const json& item : category["items"]) {
      item_renamed = item_renamed || (item["id"] == seeded::kStarLager && item["name"] == lager);
    }
  }
  EXPECT_TRUE(item_renamed);
  EXPECT_EQ(call(bar, "POST", "pos/BAR/orders", order("DESKTOP-renamed-1", seeded::kStarLager, 1)).body["items"][0]["itemName"],
            lager);

  EXPECT_EQ(control("POST", "/__control/pos/names", {{"kind", "table"}, {"id", "nope"}, {"name", "x"}}).status, 404);
  EXPECT_EQ(control("POST", "/__control/pos/names", {{"kind", "room"}, {"id", "B1"}, {"name", "x"}}).status, 400);
}

TEST_F(FakeCloudHotel, AConversationStartedAgainUnderItsReferenceIsTheFirstOne) {
  const std::string manager = sign_in(testing::kManagerEmail, testing::kManagerPassword);
  const json group = {{"participantIds", {testing::kCashierId, testing::kWaiterId}},
                      {"title", "Night shift"},
                      {"clientReference", "4a3b2c1d-0e9f-4a8b-9c7d-6e5f4a3b2c1d"}};
  const Answer first = call(manager, "POST", "communications/conversations", group);
  ASSERT_EQ(first.status, 201) << first.body;
  const Answer again = call(manager, "POST", "communications/conversations", group);
  EXPECT_EQ(again.status, 200);
  EXPECT_EQ(again.body["id"], first.body["id"]);
  // Another user's reference is theirs alone.
  const std::string cashier = sign_in(testing::kCashierEmail, testing::kCashierPassword);
  json theirs = group;
  theirs["participantIds"] = {testing::kManagerId, testing::kWaiterId};
  EXPECT_EQ(call(cashier, "POST", "communications/conversations", theirs).status, 403);  // the cashier may only read
  const std::string bar = sign_in(testing::kBartenderEmail, testing::kBartenderPassword);
  const Answer other = call(bar, "POST", "communications/conversations", theirs);
  ASSERT_EQ(other.status, 201) << other.body;
  EXPECT_NE(other.body["id"], first.body["id"]);
  EXPECT_EQ(call(manager, "POST", "communications/conversations", json{{"participantIds", {testing::kWaiterId}}, {"clientReference", "x"}})
                .status,
            422);
}

TEST_F(FakeCloudHotel, TheProfileControlRouteRenamesWhatLaterSessionsShow) {
  const std::string long_name(2000, 'W');
  EXPECT_EQ(control("POST", "/__control/profile",
                    {{"email", testing::kManagerEmail},
                     {"firstName", "\u202EAma"},
                     {"propertyName", long_name},
                     {"timezone", "WAT"}})
                .status,
            200);
  auto http = client();
  const auto login = http.Post("/api/v1/auth/login",
                               json{{"email", testing::kManagerEmail}, {"password", testing::kManagerPassword}}.dump(),
                               "application/json");
  ASSERT_TRUE(login);
  const json session = json::parse(login->body);
  EXPECT_EQ(session["user"]["firstName"], "\u202EAma");
  EXPECT_EQ(session["property"]["name"], long_name);
  EXPECT_EQ(session["property"]["timezone"], "WAT");

  EXPECT_EQ(control("POST", "/__control/profile", {{"email", "nobody@harbourview.test"}}).status, 404);
  EXPECT_EQ(control("POST", "/__control/profile", {{"email", testing::kManagerEmail}, {"firstName", 5}}).status, 400);
  EXPECT_EQ(control("POST", "/__control/faults",
                    {{"method", "POST"}, {"path", "stays/stay-1/payments"}, {"fault", "applied-late"}, {"delayMs", 100}})
                .status,
            200);
}

TEST_F(FakeCloudHotel, AHoldSetAgainAfterARestartAndAReleaseStillHolds) {
  const std::string bar = sign_in(testing::kBartenderEmail, testing::kBartenderPassword);
  const std::string orders = testing::api_path("pos/BAR/orders");
  cloud_.hold("POST", orders);
  cloud_.release("POST", orders);
  // Off the network and back, as the sample cloud does on SIGUSR1/SIGUSR2.
  const int port = cloud_.port();
  cloud_.stop();
  ASSERT_TRUE(cloud_.start(port));
  cloud_.hold("POST", orders);
  std::thread held([&] { call(bar, "POST", "pos/BAR/orders", order("DESKTOP-held-1", seeded::kChapman, 1)); });
  ASSERT_TRUE(cloud_.wait_for_held("POST", orders, 1, std::chrono::seconds(30)));
  bool made = true;
  cloud_.with_hotel([&](testing::HotelModel& hotel) { made = hotel.order_by_reference("BAR", "DESKTOP-held-1"); });
  EXPECT_FALSE(made);
  cloud_.release("POST", orders);
  held.join();
  cloud_.with_hotel([&](testing::HotelModel& hotel) { made = hotel.order_by_reference("BAR", "DESKTOP-held-1"); });
  EXPECT_TRUE(made);
}

TEST(HotelMoney, DecimalTextRoundTripsAndRefusesWhatIsNotAnAmount) {
  EXPECT_EQ(testing::decimal_text(0), "0.00");
  EXPECT_EQ(testing::decimal_text(-5), "-0.05");
  EXPECT_EQ(testing::decimal_text(1250050), "12500.50");
  EXPECT_EQ(testing::read_decimal(json(0.1)), 10);
  EXPECT_EQ(testing::read_decimal(json("12500")), 1250000);
  EXPECT_EQ(testing::read_decimal(json("12500.5")), 1250050);
  for (const char* text : {"", "1.", ".5", "1.005", "1e3", "12,5", " 1", "--1", "0x10"}) {
    EXPECT_FALSE(testing::read_decimal(json(text))) << text;
  }
  EXPECT_EQ(testing::times_quantity(125035, 300), 375105);
  EXPECT_EQ(testing::times_quantity(1500, 25), 375);  // a quarter of 15.00
}

}  // namespace
}  // namespace korvane
