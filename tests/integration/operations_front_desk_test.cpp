// The folio detail and the ten front-desk actions against the fake cloud:
// method and address of each, identifiers that must stay one path segment,
// the permission and input checks, and a cloud that is gone or stops
// answering.
#include <nlohmann/json.hpp>

#include "operations/front_desk_actions.h"
#include "operations/front_desk_detail.h"
#include "operations_fixture.h"
#include "support/fake_cloud/hotel_model.h"

namespace korvane::operations {
namespace {

using nlohmann::json;

// Granted together, these are enough for all ten actions to go through, as the address test shows.
// Tests of a narrower account replace the set with their own `grant`.
const std::vector<std::string> kEveryActionPermission = {
    "stays.check_in",      "stays.check_out", "rooms.change_status",       "payments.receive",
    "reservations.update", "guests.update",   "finance.owner_house.manage"};

class FrontDeskActions : public testing::OperationsTest {
 protected:
  void SetUp() override {
    OperationsTest::SetUp();
    // A skip in the base `SetUp` ends that function but not this one, so it has to be asked about
    // before `grant` touches a store that may not have been set up.
    if (IsSkipped()) return;
    grant(kEveryActionPermission);
  }

  // The reply read back as a value.
  std::expected<json, auth::DesktopAuthError> act(FrontDeskActionKind kind, std::string resource_id,
                                                  json payload = json::object()) {
    // Errors come back untouched, so tests can compare code and message. A successful reply must
    // be JSON, because `json::parse` throws on anything else and the test fails there.
    auto reply =
        submit_front_desk_action(cloud(), FrontDeskActionInput{kind, std::move(resource_id), std::move(payload)});
    if (!reply) return std::unexpected(std::move(reply.error()));
    return json::parse(reply->text());
  }
};

TEST_F(FrontDeskActions, EachKindGoesToItsAddressWithItsMethod) {
  struct Case {
    // Passed to `act`, and its name marks both the trace and the scripted answer.
    FrontDeskActionKind kind;
    const char* method;
    // Unescaped, since `answer` registers the route by the decoded path.
    const char* relative;  // as the cloud's router sees it
    const char* target;    // as sent
  };
  // "a/b c?d" is one identifier; it must arrive as one segment.
  const Case cases[] = {
      {FrontDeskActionKind::CheckIn, "POST", "stays/check-in", "stays/check-in"},
      {FrontDeskActionKind::CheckOut, "POST", "stays/check-out", "stays/check-out"},
      {FrontDeskActionKind::RoomStatus, "PATCH", "rooms/a/b c?d/status", "rooms/a%2Fb%20c%3Fd/status"},
      {FrontDeskActionKind::RecordPayment, "POST", "stays/a/b c?d/payments", "stays/a%2Fb%20c%3Fd/payments"},
      {FrontDeskActionKind::RecordSplitPayment, "POST", "stays/a/b c?d/payments/split",
       "stays/a%2Fb%20c%3Fd/payments/split"},
      {FrontDeskActionKind::AddCharge, "POST", "stays/a/b c?d/charges", "stays/a%2Fb%20c%3Fd/charges"},
      {FrontDeskActionKind::ExtendStay, "POST", "stays/a/b c?d/extend", "stays/a%2Fb%20c%3Fd/extend"},
      {FrontDeskActionKind::TransferRoom, "POST", "stays/a/b c?d/transfer-room", "stays/a%2Fb%20c%3Fd/transfer-room"},
      {FrontDeskActionKind::UpdateGuest, "PATCH", "guests/a/b c?d", "guests/a%2Fb%20c%3Fd"},
      {FrontDeskActionKind::OwnerHouseTransfer, "POST", "stays/a/b c?d/owner-house-transfer",
       "stays/a%2Fb%20c%3Fd/owner-house-transfer"},
  };
  // The zero amount matters: this payload names no payment method, which is refused for a payment
  // of 10 but lets a payment of 0 through. A positive amount here would stop the payment kinds
  // before they reached the cloud.
  const json payload = {{"note", "from the test"}, {"amount", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(action_kind_name(c.kind));
    // The answer carries the kind's own name, so the comparison of the reply below cannot pass on
    // an answer scripted for another kind.
    answer(c.method, c.relative, 200, {{"done", action_kind_name(c.kind)}});
    // Without this the list of data requests would still hold those of the earlier kinds, and the
    // one-entry comparison would fail from the second kind on.
    cloud_.clear_log();
    auto reply = act(c.kind, "a/b c?d", payload);
    ASSERT_TRUE(reply) << reply.error().code << " " << reply.error().message;
    EXPECT_EQ(*reply, (json{{"done", action_kind_name(c.kind)}}));
    // In "a/b c?d" the slash becomes %2F, the blank %20 and the question mark %3F. Left raw, the
    // slash would split the identifier into two segments and the question mark would start a
    // query. Check-in and check-out get the same identifier but do not put it in the address.
    EXPECT_EQ(data_requests(), (std::vector<std::string>{std::string(c.method) + " " + c.target}));
    const auto sent = cloud_.requests().back();
    // Compared as parsed values, so key order and spacing do not matter, but an added, dropped or
    // changed field does.
    EXPECT_EQ(json::parse(sent.body), payload);
  }
}

TEST_F(FrontDeskActions, DotIdentifiersAreRefusedBeforeAnyRequest) {
  // Escaping cannot protect these two: a dot needs no escape in a URL, and "." and ".." as whole
  // segments are resolved away, which would turn stays/../payments into another address. They have
  // to be refused instead.
  for (const char* dots : {".", ".."}) {
    // The payload names a payment method for its amount, so the identifier is the one thing left
    // to refuse.
    auto refused = act(FrontDeskActionKind::RecordPayment, dots, {{"amount", 5}, {"paymentMethodId", "pm-cash"}});
    ASSERT_FALSE(refused) << dots;
    EXPECT_EQ(refused.error().code, "DESKTOP_FRONT_DESK_INVALID");
  }
  // A leading blank is kept, inside the segment.
  answer("PATCH", "guests/ g-1", 200, json::object());
  ASSERT_TRUE(act(FrontDeskActionKind::UpdateGuest, " g-1"));
  // The log was not cleared after the loop, so this single entry also proves that neither dot
  // identifier led to a request.
  EXPECT_EQ(data_requests(), (std::vector<std::string>{"PATCH guests/%20g-1"}));
}

// Each step gets input that passes the checks before it and fails the next, which pins the order:
// shape of the input, session, permission, then payment method, all ahead of the request.
TEST_F(FrontDeskActions, ChecksComeBeforeTheStoreAndPermissionsBeforeTheCloud) {
  const auth::DesktopAuthError incomplete{"DESKTOP_FRONT_DESK_INVALID", "The front desk action is incomplete."};
  // With no session stored, an "incomplete" error can come only from a check made before the
  // session is read. The last of the three calls is well formed and so gets as far as "Sign in
  // first."
  ASSERT_TRUE(database::clear_session_profile(db()));
  EXPECT_EQ(act(FrontDeskActionKind::CheckIn, "   ").error(), incomplete);
  EXPECT_EQ(act(FrontDeskActionKind::CheckOut, "stay-1", nullptr).error(), incomplete);
  EXPECT_EQ(act(FrontDeskActionKind::CheckOut, "stay-1").error(),
            (auth::DesktopAuthError{"DESKTOP_AUTH_REQUIRED", "Sign in first."}));

  sign_in();
  // Replaces the full set. This one permission covers adding a charge but not the owner house
  // transfer, which is refused with the generic permission message.
  grant({"payments.receive"});
  // Answers 201 rather than 200, so a created record has to count as success too.
  answer("POST", "stays/stay-1/charges", 201, {{"id", "charge-1"}});
  EXPECT_TRUE(act(FrontDeskActionKind::AddCharge, "stay-1", {{"unitPrice", 10}}));
  EXPECT_EQ(
      act(FrontDeskActionKind::OwnerHouseTransfer, "stay-1").error(),
      (auth::DesktopAuthError{"DESKTOP_PERMISSION_DENIED", "This account cannot perform that front desk action."}));
  // Drops the accepted charge from the log, so the empty list at the end speaks for the refused
  // payments alone.
  cloud_.clear_log();

  // Money with nowhere to go is refused here, not sent for the cloud to guess.
  grant(kEveryActionPermission);
  // Each kind keeps its money under a different key: `depositAmount`, `paymentAmount`, `amount`
  // and the entries of `payments`. The check-out amount is the text "20.00", so amounts written as
  // text count as well. In the split, the first 5 has a method and the second has none, and that
  // one entry is enough to refuse the whole action.
  const std::pair<FrontDeskActionKind, json> unmethoded[] = {
      {FrontDeskActionKind::CheckIn, {{"reservationId", "res-1"}, {"roomId", "room-101"}, {"depositAmount", 50}}},
      {FrontDeskActionKind::CheckOut, {{"stayId", "stay-1"}, {"paymentAmount", "20.00"}}},
      {FrontDeskActionKind::RecordPayment, {{"amount", 10}}},
      {FrontDeskActionKind::RecordSplitPayment,
       {{"payments", json::array({{{"amount", 5}, {"paymentMethodId", "pm-cash"}}, {{"amount", 5}}})}}},
  };
  for (const auto& [kind, payload] : unmethoded) {
    auto refused = act(kind, "stay-1", payload);
    ASSERT_FALSE(refused) << action_kind_name(kind);
    EXPECT_EQ(refused.error(),
              (auth::DesktopAuthError{"DESKTOP_FRONT_DESK_INVALID", "Choose a payment method for the amount."}));
  }
  EXPECT_TRUE(data_requests().empty());
}

TEST_F(FrontDeskActions, RefusalsComeBackAsTheCloudSaysAndAGoneCloudIsNamed) {
  // A 409 is a definite answer: the cloud's own code and message reach the clerk unchanged, unlike
  // the 5xx answers tested further down.
  refuse("POST", "stays/check-in", 409, "ROOM_NOT_AVAILABLE", "Room 101 is no longer available.");
  EXPECT_EQ(act(FrontDeskActionKind::CheckIn, "res-1", {{"reservationId", "res-1"}, {"roomId", "room-101"}}).error(),
            (auth::DesktopAuthError{"ROOM_NOT_AVAILABLE", "Room 101 is no longer available."}));

  // Calls the action directly because `act` is tied to the reachable cloud.
  auto offline_reply = submit_front_desk_action(
      offline(), FrontDeskActionInput{FrontDeskActionKind::ExtendStay, "stay-1", {{"departureDate", "2026-12-24"}}});
  ASSERT_FALSE(offline_reply);
  EXPECT_EQ(offline_reply.error().code, "DESKTOP_FRONT_DESK_REQUIRES_CLOUD");
  EXPECT_EQ(offline_reply.error().message, "This confirmation needs a live cloud connection and was not saved.");

  // A 200 with an empty body is neither a success nor an unreachable cloud. It gets its own code,
  // since there is no JSON to hand back.
  cloud_.script("POST", testing::api_path("stays/stay-1/extend"),
                testing::ScriptedAnswer{testing::ScriptedAnswer::Kind::Reply, 200, ""});
  EXPECT_EQ(act(FrontDeskActionKind::ExtendStay, "stay-1").error(),
            (auth::DesktopAuthError{"DESKTOP_API_RESPONSE_INVALID", "The cloud returned an invalid response."}));
}

// Both outcomes below share the code DESKTOP_FRONT_DESK_REQUIRES_CLOUD, so the message is all that
// tells "not saved" from "not confirmed".
constexpr std::string_view kNotSaved = "This confirmation needs a live cloud connection and was not saved.";
constexpr std::string_view kFolioUnconfirmed =
    "The cloud did not confirm this change. Check the guest folio before trying it again.";

// A request that never left the workstation cannot have been applied: the
// clerk is told it was not saved, whatever the action.
TEST_F(FrontDeskActions, ARequestThatNeverLeftIsNotSaved) {
  // One kind from each area (stay, room, guest), since these get different wording once a request
  // has been sent. Here all three must get the same text.
  const std::pair<FrontDeskActionKind, const char*> kinds[] = {
      {FrontDeskActionKind::RecordPayment, "stay-1"},
      {FrontDeskActionKind::RoomStatus, "room-101"},
      {FrontDeskActionKind::UpdateGuest, "guest-1"},
  };
  for (const auto& [kind, resource] : kinds) {
    // Nothing listens on the port: the connection is refused.
    auto reply = submit_front_desk_action(
        offline(), FrontDeskActionInput{kind, resource, {{"amount", 40}, {"paymentMethodId", "pm-cash"}}});
    ASSERT_FALSE(reply) << action_kind_name(kind);
    EXPECT_EQ(reply.error(), (auth::DesktopAuthError{"DESKTOP_FRONT_DESK_REQUIRES_CLOUD", std::string(kNotSaved)}))
        << action_kind_name(kind);
  }
}

// A request that was sent and got no answer, or a failing server's, may still
// have been applied: the clerk is told to look where the change would show,
// not that nothing was saved. Room status and guest details have nothing to
// do with the folio.
TEST_F(FrontDeskActions, ARequestSentButNotAnsweredIsNotConfirmed) {
  struct Case {
    FrontDeskActionKind kind;
    const char* method;
    const char* relative;
    const char* resource;
    // Depends on where the change would show: the folio for payments and charges, the room's
    // status or the guest's details for the other two.
    std::string_view message;
  };
  // The order counts: `cases[2]` and `cases[3]` are used by position below as the room and guest
  // entries.
  const Case cases[] = {
      {FrontDeskActionKind::RecordPayment, "POST", "stays/stay-1/payments", "stay-1", kFolioUnconfirmed},
      {FrontDeskActionKind::AddCharge, "POST", "stays/stay-1/charges", "stay-1", kFolioUnconfirmed},
      {FrontDeskActionKind::RoomStatus, "PATCH", "rooms/room-101/status", "room-101",
       "The cloud did not confirm this change. Check the room's status before trying it again."},
      {FrontDeskActionKind::UpdateGuest, "PATCH", "guests/guest-1", "guest-1",
       "The cloud did not confirm this change. Check the guest's details before trying it again."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(action_kind_name(c.kind));
    // The request arrives, then the connection drops without an answer, so the client cannot tell
    // whether the change was applied.
    cloud_.close_connection(c.method, testing::api_path(c.relative));
    auto reply = act(c.kind, c.resource, {{"amount", 40}, {"paymentMethodId", "pm-cash"}});
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error(), (auth::DesktopAuthError{"DESKTOP_FRONT_DESK_REQUIRES_CLOUD", std::string(c.message)}));
    EXPECT_EQ(reply.error().message.find("not saved"), std::string::npos);
    // Exactly one arrival shows both that the request left the workstation and that it was not
    // resent on its own. A silent second send could record the same payment twice.
    EXPECT_EQ(cloud_.count(c.method, testing::api_path(c.relative)), 1u);
  }
  for (const Case& c : {cases[2], cases[3]}) {
    EXPECT_EQ(std::string(c.message).find("folio"), std::string::npos);
  }

  // The same for a failing server: a gateway answering 502 after the cloud
  // applied the change (the board then shows it), or a cloud naming its code.
  cloud_.fail_after_applying("PATCH", testing::api_path("rooms/room-104/status"), 502);
  EXPECT_EQ(act(FrontDeskActionKind::RoomStatus, "room-104", {{"status", "CLEANING"}}).error(),
            (auth::DesktopAuthError{"DESKTOP_FRONT_DESK_REQUIRES_CLOUD", std::string(cases[2].message)}));
  // Proves the premise of this step: the room really did change although the clerk's side saw a
  // 502, so "not saved" would have been false.
  cloud_.with_hotel([](testing::HotelModel& hotel) { EXPECT_EQ(hotel.room("room-104")->status, "CLEANING"); });
  cloud_.fail_with_status("POST", testing::api_path("stays/stay-1/payments"), 503,
                          R"({"code":"SERVICE_UNAVAILABLE","message":"Try later."})");
  // The 503 body has a readable code and message, yet neither is passed on. For a failing server
  // the status decides, and the clerk gets the folio warning.
  EXPECT_EQ(act(FrontDeskActionKind::RecordPayment, "stay-1", {{"amount", 40}, {"paymentMethodId", "pm-cash"}}).error(),
            (auth::DesktopAuthError{"DESKTOP_FRONT_DESK_REQUIRES_CLOUD", std::string(kFolioUnconfirmed)}));

  // The same for an answer that never comes within the time-out.
  cloud_.hang("POST", testing::api_path("stays/stay-1/payments"));
  // Blocks until the client's own time-out expires, as the fake holds the request without
  // replying.
  auto reply = act(FrontDeskActionKind::RecordPayment, "stay-1", {{"amount", 40}, {"paymentMethodId", "pm-cash"}});
  // Comes before the assertions, because a failing `ASSERT_FALSE` returns at once and would leave
  // the request hanging.
  cloud_.release_hangs();
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error(), (auth::DesktopAuthError{"DESKTOP_FRONT_DESK_REQUIRES_CLOUD", std::string(kFolioUnconfirmed)}));
}

// ---------------------------------------------------------------------------

const json kSummary = {{"charges", "120.00"}, {"payments", 40}, {"balance", "80.00"}, {"stay", {{"id", "stay-1"}}}};
const json kCash = json::array({{{"id", "pm-cash"}, {"name", "Cash"}, {"type", "CASH"}}});
const json kApprovers = json::array({{{"id", "u-9"}, {"firstName", "Marta"}, {"lastName", "Silva"}}});

// Scripts the summary and payment methods for stay-1 but leaves out the approvers, so each test
// that depends on them scripts its own answer.
class FrontDeskDetail : public testing::OperationsTest {
 protected:
  void SetUp() override {
    OperationsTest::SetUp();
    if (IsSkipped()) return;
    grant({"stays.view", "finance.owner_house.manage"});
    answer("GET", "stays/stay-1/checkout-summary", 200, kSummary);
    answer("GET", "stays/payment-methods", 200, kCash);
  }

  // The reply as text, key order and all.
  std::expected<std::string, auth::DesktopAuthError> detail_text(std::string_view stay_id) {
    auto loaded = load_front_desk_detail(cloud(), stay_id);
    if (!loaded) return std::unexpected(std::move(loaded.error()));
    return std::move(*loaded).take_text();
  }
  // Parsing into `json` sorts the keys, so tests that care about their order have to use
  // `detail_text`.
  std::expected<json, auth::DesktopAuthError> detail(std::string_view stay_id) {
    auto text = detail_text(stay_id);
    if (!text) return std::unexpected(std::move(text.error()));
    return json::parse(*text);
  }
};

TEST_F(FrontDeskDetail, SummaryMethodsAndApproversInThatOrder) {
  answer("GET", "finance/owner-house/approvers", 200, kApprovers);
  auto loaded = detail_text("stay-1");
  ASSERT_TRUE(loaded) << loaded.error().code;
  // `ordered_json` keeps the keys as inserted, so comparing the dumped text pins the order
  // summary, paymentMethods, ownerHouseApprovers as well as the values.
  EXPECT_EQ(*loaded, nlohmann::ordered_json(
                         {{"summary", kSummary}, {"paymentMethods", kCash}, {"ownerHouseApprovers", kApprovers}})
                         .dump());
  EXPECT_EQ(data_requests(), (std::vector<std::string>{"GET stays/stay-1/checkout-summary", "GET stays/payment-methods",
                                                       "GET finance/owner-house/approvers"}));
}

TEST_F(FrontDeskDetail, ApproversOnlyForThoseWhoMayUseTheHouseAccountAndNeverFatal) {
  grant({"stays.view"});
  auto without = detail("stay-1");
  ASSERT_TRUE(without);
  // The key is still there with an empty array, so a reader of the detail need not handle it
  // missing. The request list below shows that the approvers were not even asked for.
  EXPECT_EQ((*without)["ownerHouseApprovers"], json::array());
  EXPECT_EQ(data_requests(),
            (std::vector<std::string>{"GET stays/stay-1/checkout-summary", "GET stays/payment-methods"}));

  grant({"stays.view", "finance.owner_house.manage"});
  // This time the account may ask and the cloud fails. The summary and methods still come back,
  // with the same empty array as for an account without the permission.
  refuse("GET", "finance/owner-house/approvers", 500, "BOOM", "Down.");
  auto failed = detail("stay-1");
  ASSERT_TRUE(failed);
  EXPECT_EQ((*failed)["ownerHouseApprovers"], json::array());
}

TEST_F(FrontDeskDetail, RefusedOrUnreachableSummaryEndsIt) {
  refuse("GET", "stays/stay-9/checkout-summary", 404, "STAY_NOT_FOUND", "This stay does not exist.");
  EXPECT_EQ(detail("stay-9").error(), (auth::DesktopAuthError{"STAY_NOT_FOUND", "This stay does not exist."}));
  // The summary is asked for first and its refusal stops the load: no request for payment methods
  // follows.
  EXPECT_EQ(data_requests(), (std::vector<std::string>{"GET stays/stay-9/checkout-summary"}));

  auto offline_detail = load_front_desk_detail(offline(), "stay-1");
  // Shares its code with the offline actions but not their message, since reading a folio leaves
  // nothing to call unsaved.
  EXPECT_EQ(offline_detail.error(), (auth::DesktopAuthError{"DESKTOP_FRONT_DESK_REQUIRES_CLOUD",
                                                            "Guest folio balances require a live cloud connection."}));
}

TEST_F(FrontDeskDetail, StayChecksAndIdentifiers) {
  grant({"rooms.view"});
  EXPECT_EQ(detail("stay-1").error(),
            (auth::DesktopAuthError{"DESKTOP_PERMISSION_DENIED", "This account cannot view guest folios."}));
  // The address is the request's to check, after the stay and the permission.
  EXPECT_EQ(load_front_desk_detail(at("not a url"), "stay-1").error().code, "DESKTOP_PERMISSION_DENIED");
  EXPECT_EQ(load_front_desk_detail(at("not a url"), " ").error().code, "DESKTOP_FRONT_DESK_INVALID");
  grant({"stays.view"});
  // With identifier and permission both in order, the address is finally checked and reported.
  EXPECT_EQ(load_front_desk_detail(at("not a url"), "stay-1").error(),
            (auth::DesktopAuthError{"DESKTOP_API_INVALID", "The desktop cloud address is invalid."}));
  for (const char* refused : {"  ", ".", ".."}) {
    EXPECT_EQ(detail(refused).error(),
              (auth::DesktopAuthError{"DESKTOP_FRONT_DESK_INVALID", "Select an in-house stay."}))
        << refused;
  }
  // Covers everything since the start of the test: no refusal so far, whatever its reason, reached
  // the cloud.
  EXPECT_TRUE(data_requests().empty());

  answer("GET", "stays/s/1?x y/checkout-summary", 200, kSummary);
  ASSERT_TRUE(detail("s/1?x y"));
  // Looks at the first entry only, because a successful load goes on to request the payment
  // methods.
  EXPECT_EQ(data_requests().front(), "GET stays/s%2F1%3Fx%20y/checkout-summary");

  // Signed out, a blank identifier is still reported as such, while a proper one gets "Sign in
  // first." Together with the steps above, the order is identifier, session, permission, address.
  ASSERT_TRUE(database::clear_session_profile(db()));
  EXPECT_EQ(detail(" ").error().code, "DESKTOP_FRONT_DESK_INVALID");
  EXPECT_EQ(detail("stay-1").error(), (auth::DesktopAuthError{"DESKTOP_AUTH_REQUIRED", "Sign in first."}));
}

}  // namespace
}  // namespace korvane::operations
