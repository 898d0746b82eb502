// The cloud-only point-of-sale commands and the outlet cache over loopback:
// the cache rules, settlement that never claims an unconfirmed payment,
// history windows as query values, voids and production status, and
// identifiers that never reach the network.
#include <ctime>

#include <httplib.h>

#include "pos_fixture.h"

namespace korvane::testing {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;
using namespace std::chrono_literals;

// Hyphenated lower-case UUID for the tests that need an identifier the commands accept. Two tests
// wrap it in braces to get a second written form of the same value, so it has to stay a valid UUID
// or their success paths turn into local refusals.
constexpr const char* kOrderId = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";

// Answers are scripted per method and path, so these tests judge a command by its exact reply and
// by the requests the fake cloud recorded. The argument builders let one call be aimed at the fake
// cloud or at a dead address without changing anything else.
class PosCloudCommands : public PosTest {
 protected:
  // An empty url means the fake cloud; passing unreachable_url() sends the same call to an address
  // where nothing listens.
  ordered_json outlet_args(std::string_view outlet, std::string url = {}) {
    return {{"apiBaseUrl", url.empty() ? base_url() : url}, {"outlet", outlet}};
  }
  // The outlet is fixed, so the matching route has to be scripted under pos/RESTAURANT. Both dates
  // go in as given, unparsed, which lets tests pass malformed ones.
  ordered_json history_args(std::string_view from, std::string_view to, std::string url = {}) {
    return {{"apiBaseUrl", url.empty() ? base_url() : url}, {"outlet", "RESTAURANT"}, {"from", from}, {"to", to}};
  }
  // The completion is passed on untouched: a key left out here is really absent from the
  // arguments, and filling it in is the command's work.
  ordered_json complete_args(std::string_view order_id, const ordered_json& completion, std::string url = {}) {
    return {{"apiBaseUrl", url.empty() ? base_url() : url},
            {"outlet", "BAR"},
            {"orderId", order_id},
            {"completion", completion}};
  }
  // One payment line without a reference. The amount is a double, so 12500 shows up in the request
  // body as 12500.0.
  static ordered_json cash(double amount) {
    return {{"payments", ordered_json::array({{{"paymentMethodId", "pm-cash"}, {"amount", amount}}})}};
  }

  // Requests that reached the cloud, sign-in and refresh aside.
  std::size_t data_requests() {
    std::size_t count = 0;
    // Counts everything since the log was last cleared. SetUp clears it after sign-in, so a test
    // that expects zero needs no clearing of its own unless it made a successful call earlier.
    for (const auto& request : cloud_.requests()) {
      if (!request.path.starts_with(api_path("auth/"))) ++count;
    }
    return count;
  }

  // Reads the row through a separate connection to the store file, so the stamp compared is the
  // one written to the database and not one the command merely reported. When the query has no
  // value the result is an empty string.
  std::string stored_cached_at(std::string_view property, std::string_view outlet) {
    TestConnection db = connect(folder_.path() / "vardeliqo-desktop.sqlite3");
    return query_text(db.get(), "SELECT cached_at FROM local_snapshots WHERE property_id = '" + std::string(property) +
                                    "' AND resource_type = 'POS_BOOTSTRAP' AND resource_id = '" + std::string(outlet) +
                                    "'")
        .value_or("");
  }
};

// ---------------------------------------------------------------------------
// The outlet bootstrap cache.

TEST_F(PosCloudCommands, TheBootstrapIsCachedPerPropertyAndOutletAndServedOnlyWhenTheCloudIsUnreachable) {
  // Plain json sorts its keys, so comparisons against this value look at content and ignore the
  // order of members.
  const json bar = {{"outlet", "BAR"}, {"categories", json::array({{{"id", "c1"}, {"name", "Drinks"}}})}};
  cloud_.serve_json("GET", api_path("pos/BAR/bootstrap"), 200, bar.dump());

  const auto live = call("load_pos_bootstrap", outlet_args("BAR"));
  ASSERT_TRUE(live.ok) << live.json;
  const ordered_json envelope = parsed(live);
  // ordered_json iterates in the order of the reply text, so comparing this list checks the names
  // of the envelope's keys, their order, and that there is no fourth.
  std::vector<std::string> keys;
  for (const auto& [key, value] : envelope.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"data", "source", "cachedAt"}));
  EXPECT_EQ(json(envelope["data"]), bar);
  EXPECT_EQ(envelope["source"], "CLOUD");
  // The reported time has to be the stored one; otherwise an outlet would show a different age for
  // the same data once it goes offline.
  EXPECT_EQ(envelope["cachedAt"], stored_cached_at(kSamplePropertyId, "BAR"));

  const std::string offline = unreachable_url();
  const auto cached = call("load_pos_bootstrap", outlet_args("BAR", offline));
  ASSERT_TRUE(cached.ok) << cached.json;
  EXPECT_EQ(json(parsed(cached)["data"]), bar);
  EXPECT_EQ(parsed(cached)["source"], "CACHE");
  // Serving the copy does not renew its stamp: the time still says when the cloud last answered.
  EXPECT_EQ(parsed(cached)["cachedAt"], envelope["cachedAt"]);

  // BAR has a cached row by now and RESTAURANT has none, so this reply shows that one outlet's
  // copy does not stand in for another's.
  const auto empty = error_reply("DESKTOP_POS_CACHE_EMPTY", "Connect once to prepare this POS outlet for offline use.");
  EXPECT_EQ(call("load_pos_bootstrap", outlet_args("RESTAURANT", offline)), empty);

  // A refusal is answered as it is, never with the copy.
  cloud_.fail_with_status("GET", api_path("pos/BAR/bootstrap"), 500,
                          R"({"code":"POS_OUTLET_CLOSED","message":"The bar is closed."})");
  // A good copy of BAR is in the store at this point. The 500 still comes through with its own
  // code and message, because the fallback hangs on the cloud being unreachable and not on the
  // request having failed.
  EXPECT_EQ(call("load_pos_bootstrap", outlet_args("BAR")), error_reply("POS_OUTLET_CLOSED", "The bar is closed."));

  // The property is part of the key.
  auto profile = database::load_session_profile(store()).value().value();
  // The BAR row of the former property stays in the store; only the signed-in profile changes. The
  // call below goes to the dead address so that the lookup decides the result, not the scripted
  // 500.
  profile.property_id = kOtherPropertyId;
  ASSERT_TRUE(database::save_session_profile(store(), profile));
  EXPECT_EQ(call("load_pos_bootstrap", outlet_args("BAR", offline)), empty);
}

TEST_F(PosCloudCommands, WithoutPosViewNoBootstrapIsServedNotEvenTheCachedOne) {
  cloud_.serve_json("GET", api_path("pos/BAR/bootstrap"), 200, R"({"outlet":"BAR"})");
  // Fills the cache first, so that the refusals below cannot be mistaken for an empty cache.
  ASSERT_TRUE(call("load_pos_bootstrap", outlet_args("BAR")).ok);
  // The upper-case entry does not count as pos.view: permission names are matched with their case.
  grant({"pos.create_order", "POS.VIEW"});
  // The successful load above was a data request and would spoil the zero expected at the end.
  cloud_.clear_log();
  const auto denied = error_reply("DESKTOP_PERMISSION_DENIED", "This account cannot view the POS workspace.");
  EXPECT_EQ(call("load_pos_bootstrap", outlet_args("BAR")), denied);
  // With the cloud unreachable the cached copy would be the next choice, so this shows that the
  // permission is checked before the fallback too.
  EXPECT_EQ(call("load_pos_bootstrap", outlet_args("BAR", unreachable_url())), denied);
  EXPECT_EQ(data_requests(), 0u);
}

// ---------------------------------------------------------------------------
// Settlement.

TEST_F(PosCloudCommands, ACompletionIsSentWithAllFourKeysAndTheCloudsAnswerComesBackUnchanged) {
  const std::string path = api_path(std::string("pos/BAR/orders/") + kOrderId + "/complete");
  // These keys are not in alphabetical order, so an answer parsed and written again with sorted
  // keys would fail the exact text comparison below.
  cloud_.serve_json("POST", path, 200, R"({"status":"COMPLETED","total":"12500.00","id":"x"})");
  const auto room = call("complete_pos_order", complete_args(kOrderId, {{"postToRoom", true}, {"stayId", "stay-1"}}));
  ASSERT_TRUE(room.ok) << room.json;
  EXPECT_EQ(room.json, R"({"status":"COMPLETED","total":"12500.00","id":"x"})");  // carried as it came
  auto sent = cloud_.requests_to("POST", path);
  ASSERT_EQ(sent.size(), 1u);
  // Only two keys were given. The other two are sent as explicit nulls, and the keys come out in
  // alphabetical order whatever the order of the arguments.
  EXPECT_EQ(sent[0].body, R"({"ownerHouse":null,"payments":null,"postToRoom":true,"stayId":"stay-1"})");

  ASSERT_TRUE(call("complete_pos_order", complete_args(kOrderId, cash(12500))).ok);
  // The log was not cleared, so the room posting is still entry 0 and this payment is entry 1.
  sent = cloud_.requests_to("POST", path);
  ASSERT_EQ(sent.size(), 2u);
  // The missing reference is filled in as null inside the payment line as well, not only at the
  // top level.
  EXPECT_EQ(sent[1].body,
            R"({"ownerHouse":null,"payments":[{"amount":12500.0,"paymentMethodId":"pm-cash","reference":null}],)"
            R"("postToRoom":null,"stayId":null})");

  // A 409 is a definite answer from the cloud, so its code and message reach the cashier as they
  // are. Server failures are treated differently: their message is replaced with a warning to
  // check the order.
  cloud_.fail_with_status("POST", path, 409,
                          R"({"code":"POS_ORDER_ALREADY_COMPLETED","message":"Order R-0042 is already completed."})");
  EXPECT_EQ(call("complete_pos_order", complete_args(kOrderId, cash(12500))),
            error_reply("POS_ORDER_ALREADY_COMPLETED", "Order R-0042 is already completed."));
}

TEST_F(PosCloudCommands, PaymentAmountsAndCountsAreCheckedBeforeAnyRequest) {
  const auto invalid = error_reply("DESKTOP_POS_COMPLETION_INVALID",
                                   "Choose one valid payment or an in-house room before completing the order.");
  // A zero amount (what a zero total would ask for) and a fifth line.
  EXPECT_EQ(call("complete_pos_order", complete_args(kOrderId, cash(0))), invalid);
  // Each of the five lines is valid alone, with a positive amount and a method, so only their
  // number can be the reason for the refusal.
  ordered_json five = {{"payments", ordered_json::array()}};
  for (int i = 0; i < 5; ++i) five["payments"].push_back({{"paymentMethodId", "pm-cash"}, {"amount", 2500}});
  EXPECT_EQ(call("complete_pos_order", complete_args(kOrderId, five)), invalid);
  // The completion is checked before the identifier.
  EXPECT_EQ(call("complete_pos_order", complete_args("", cash(0))), invalid);
  // Covers all three calls above: none of the refusals came from the cloud.
  EXPECT_EQ(data_requests(), 0u);
}

// Only a completion that never left says the order is still open; every
// other failure to confirm tells the cashier to check before taking payment
// again, and each kind of failure says which it was.
TEST_F(PosCloudCommands, ACompletionWithoutAnAnswerSaysTheOrderIsStillOpenOnlyWhenNothingWasSent) {
  // Shares its code with the reply for a refused connection; only the message tells the two apart.
  // That is why the replies are compared whole and not by code.
  const auto unconfirmed =
      error_reply("DESKTOP_POS_COMPLETION_REQUIRES_CLOUD",
                  "Payment and room posting require the cloud. The payment was not confirmed: check the order before "
                  "taking payment again.");
  // Nothing listens there: the connection is refused before anything is sent.
  EXPECT_EQ(call("complete_pos_order", complete_args(kOrderId, cash(10), unreachable_url())),
            error_reply("DESKTOP_POS_COMPLETION_REQUIRES_CLOUD",
                        "Payment and room posting require the cloud. The order is still open; reconnect and try "
                        "again."));

  // Answered 2xx with a body that cannot be read: the money may have moved.
  const std::string path = api_path(std::string("pos/BAR/orders/") + kOrderId + "/complete");
  // A success status over JSON cut off after the first colon. The status alone does not prove the
  // settlement, so this may be reported neither as completed nor as still open.
  cloud_.script("POST", path, ScriptedAnswer{ScriptedAnswer::Kind::Reply, 200, "{\"status\":", "application/json"});
  EXPECT_EQ(call("complete_pos_order", complete_args(kOrderId, cash(10))),
            error_reply("DESKTOP_API_RESPONSE_INVALID",
                        "The cloud's answer could not be read, so the payment was not confirmed. Check the order "
                        "before taking payment again."));

  // A gateway failing with its own page, maybe after the cloud took it; a
  // failing cloud that names its code keeps it.
  const std::string failed =
      "The cloud failed while taking the payment, so it was not confirmed. Check the order before taking payment "
      "again.";
  // This failure names no code, so the reply falls back to the general DESKTOP_API_REQUEST_FAILED.
  cloud_.fail_after_applying("POST", path, 502);
  EXPECT_EQ(call("complete_pos_order", complete_args(kOrderId, cash(10))),
            error_reply("DESKTOP_API_REQUEST_FAILED", failed));
  // The code survives but "Try later." does not: following that advice could take the same payment
  // twice, so the text becomes the one about checking the order.
  cloud_.fail_with_status("POST", path, 503, R"({"code":"SERVICE_UNAVAILABLE","message":"Try later."})");
  EXPECT_EQ(call("complete_pos_order", complete_args(kOrderId, cash(10))),
            error_reply("SERVICE_UNAVAILABLE", failed));

  // Sent, and the connection dropped on the way back.
  cloud_.close_connection("POST", path);
  // From the caller's side this resembles the refused connection above, yet the request had
  // already gone out. The message therefore must not promise that the order is still open.
  EXPECT_EQ(call("complete_pos_order", complete_args(kOrderId, cash(10))), unconfirmed);

  // Sent, taken by the cloud, answered after the client gave up.
  cloud_.serve_json("POST", path, 200, R"({"status":"COMPLETED"})");
  // The hold has to be in place before the command starts, or the scripted answer could come back
  // at once and the call would succeed.
  cloud_.hold("POST", path);
  ReplyRecorder late;
  // call() would block until the reply came, leaving no chance to check in between that the cloud
  // already has the request.
  start("complete_pos_order", complete_args(kOrderId, cash(10)), late);
  // Proves that the request arrived. Without this the reply could stem from a call that was not
  // sent, which has the other message.
  ASSERT_TRUE(cloud_.wait_for_held("POST", path, 1, 30s));
  // The reply must come while the cloud still holds its answer. Releasing before this point would
  // let COMPLETED win the race.
  ASSERT_TRUE(late.wait_for(1));
  cloud_.release("POST", path);
  EXPECT_EQ(late.replies().front(), unconfirmed);

  // None of the failed completions was queued. A settlement replayed later from the outbox could
  // charge an order that had been paid some other way meanwhile.
  EXPECT_TRUE(outbox().empty());
}

// ---------------------------------------------------------------------------
// Identifiers placed in paths.

TEST_F(PosCloudCommands, DotAndSlashOrderIdsAreRefusedBeforeAnyRequest) {
  // The same bad identifier is tried on three commands, and each one refuses it under its own code
  // and wording.
  const auto not_selected =
      error_reply("DESKTOP_POS_ORDER_INVALID", "Select a cloud-saved order before taking payment.");
  const auto void_invalid = error_reply("DESKTOP_POS_VOID_INVALID",
                                        "Select a valid order and enter a reason of at least four characters.");
  const auto status_invalid =
      error_reply("DESKTOP_POS_STATUS_INVALID", "The order or production status is invalid.");
  // Each of these could change the path it is placed in. With ".." the address
  // pos/BAR/orders/../complete normalises to pos/BAR/complete; "%2e" and ".%2E" decode to "." and
  // ".."; the last one adds segments and opens a query.
  for (const char* id : {".", "..", "%2e", ".%2E", "/", "a/../b?c"}) {
    EXPECT_EQ(call("complete_pos_order", complete_args(id, cash(10))), not_selected) << id;
    EXPECT_EQ(call("void_pos_order", ordered_json{{"apiBaseUrl", base_url()},
                                                  {"outlet", "BAR"},
                                                  {"orderId", id},
                                                  {"reason", "Wrong table"}}),
              void_invalid)
        << id;
    EXPECT_EQ(call("update_production_status", ordered_json{{"apiBaseUrl", base_url()},
                                                            {"outlet", "BAR"},
                                                            {"orderId", id},
                                                            {"status", "READY"}}),
              status_invalid)
        << id;
  }
  // Eighteen refusals, six identifiers on three commands, and not one request.
  EXPECT_EQ(data_requests(), 0u);

  // A settlement's identifier is a UUID in any of its written forms, kept
  // inside its one segment.
  const std::string braced = std::string("{") + kOrderId + "}";
  // No answer is scripted for the braced path, so the call fails. What matters is the address it
  // asked for.
  const auto sent = call("complete_pos_order", complete_args(braced, cash(10)));
  EXPECT_FALSE(sent.ok);
  const auto requests = cloud_.requests();
  ASSERT_FALSE(requests.empty());
  // The target is the request line before decoding: "{" travels as %7B and "}" as %7D, so the
  // braces stay inside the order's segment.
  EXPECT_EQ(requests.back().target, api_path(std::string("pos/BAR/orders/%7B") + kOrderId + "%7D/complete"));
}

// ---------------------------------------------------------------------------
// History, void and production.

long long hours_between(const std::string& from, const std::string& to) {
  // Reads the first 19 characters, down to the seconds; the ".000Z" behind them is left unread.
  // timegm takes the fields as UTC, so the time zone of the machine running the tests does not
  // shift the result.
  auto seconds = [](const std::string& text) {
    std::tm utc{};
    strptime(text.c_str(), "%Y-%m-%dT%H:%M:%S", &utc);
    return static_cast<long long>(timegm(&utc));
  };
  // Integer division drops part of an hour, which loses nothing for the whole-hour spans used
  // here.
  return (seconds(to) - seconds(from)) / 3600;
}

// The query's parameters as the cloud decodes them.
std::vector<std::pair<std::string, std::string>> query_of(const std::string& target) {
  std::vector<std::pair<std::string, std::string>> parameters;
  const std::string query = target.substr(target.find('?') + 1);
  httplib::Params params;
  httplib::detail::parse_query_text(query, params);
  // Params is a multimap, so the pairs come out sorted by key and a repeated key is kept. "from"
  // precedes "to" for that reason, and a smuggled extra parameter would show up as another pair.
  for (const auto& [key, value] : params) parameters.emplace_back(key, value);
  return parameters;
}

TEST_F(PosCloudCommands, HistoryForADayWithAClockChangeReachesTheCloudAsTwoExactQueryValues) {
  cloud_.serve_json("GET", api_path("pos/RESTAURANT/orders/history"), 200, R"([{"orderNumber":"R-1"}])");
  struct Day {
    const char* from;
    const char* to;
    long long hours;
  };
  // One calendar day each in the sample hotel's zone, Lisbon, as the page
  // sends it: local midnight to the next local midnight. Clocks go forward
  // on 29 March 2026 and back on 25 October 2026.
  for (const Day& day : {Day{"2026-03-29T00:00:00.000Z", "2026-03-29T23:00:00.000Z", 23},
                         Day{"2026-10-24T23:00:00.000Z", "2026-10-26T00:00:00.000Z", 25},
                         Day{"2026-06-30T23:00:00.000Z", "2026-07-01T23:00:00.000Z", 24}}) {
    // Checks the table itself before using it. In March local midnight is 00:00Z and the next one
    // 23:00Z, 23 hours on; in October the day runs from 23:00Z to 00:00Z two dates later, 25
    // hours.
    EXPECT_EQ(hours_between(day.from, day.to), day.hours) << day.from;
    // Each round expects exactly one request, so the previous day's has to go first.
    cloud_.clear_log();
    const auto reply = call("load_pos_order_history", history_args(day.from, day.to));
    ASSERT_TRUE(reply.ok) << reply.json;
    EXPECT_EQ(reply.json, R"([{"orderNumber":"R-1"}])");
    const auto sent = cloud_.requests_to("GET", api_path("pos/RESTAURANT/orders/history"));
    ASSERT_EQ(sent.size(), 1u);
    // The instants appear in the target as typed, colons included, and are not rounded or
    // stretched to a full 24 hours.
    EXPECT_EQ(sent[0].target, api_path("pos/RESTAURANT/orders/history?from=") + day.from + "&to=" + day.to);
    EXPECT_EQ(query_of(sent[0].target),
              (std::vector<std::pair<std::string, std::string>>{{"from", day.from}, {"to", day.to}}));
  }
}

TEST_F(PosCloudCommands, TheHistoryQueryCannotBeExtendedThroughADateValue) {
  cloud_.serve_json("GET", api_path("pos/RESTAURANT/orders/history"), 200, "[]");
  // Left unescaped, each "&" would start a new parameter and "#" would cut off the rest of the
  // address.
  const std::string from = "2026-03-29T00:00Z&outlet=BAR&limit=9#f";  // 35 bytes
  // A bare "+" in a query decodes to a space and a lone "%" is a broken escape, so both survive
  // the round trip only if they are escaped.
  const std::string to = "2026-03-29T23:00+01:00 %";
  ASSERT_TRUE(call("load_pos_order_history", history_args(from, to)).ok);
  const auto sent = cloud_.requests_to("GET", api_path("pos/RESTAURANT/orders/history"));
  ASSERT_EQ(sent.size(), 1u);
  // Two pairs with the original text in them: outlet=BAR and limit=9 remain part of the "from"
  // value.
  EXPECT_EQ(query_of(sent[0].target), (std::vector<std::pair<std::string, std::string>>{{"from", from}, {"to", to}}));
}

TEST_F(PosCloudCommands, HistoryChecksThePermissionBeforeTheDatesAndHasNoOfflineCopy) {
  const auto invalid = error_reply("DESKTOP_POS_HISTORY_DATE_INVALID", "Choose a valid order date.");
  // One value without a time part is enough for a refusal, even though the other is complete.
  EXPECT_EQ(call("load_pos_order_history", history_args("2026-03-29", "2026-03-30T00:00:00.000Z")), invalid);
  EXPECT_EQ(call("load_pos_order_history", history_args(std::string(41, 'T'), "T")), invalid);
  // Unlike the bootstrap, history has no cached form to fall back on, so an outage is reported as
  // an outage.
  EXPECT_EQ(call("load_pos_order_history",
                 history_args("2026-03-29T00:00:00.000Z", "2026-03-30T00:00:00.000Z", unreachable_url())),
            error_reply("DESKTOP_CLOUD_UNREACHABLE", "The cloud cannot be reached. Local data remains available."));
  // Drops pos.view. Both dates below are bad as well, so the reply shows which check comes first.
  grant({"pos.create_order"});
  EXPECT_EQ(call("load_pos_order_history", history_args("bad", "bad")),
            error_reply("DESKTOP_PERMISSION_DENIED", "This account cannot view POS orders."));
  EXPECT_EQ(data_requests(), 0u);
}

TEST_F(PosCloudCommands, AVoidSendsTheTrimmedReasonToTheIdentifierAsGivenAndNeedsTheCloud) {
  // The braced form is accepted and used as given, not rewritten to the plain one; the route is
  // scripted under the braces to prove it.
  const std::string braced = std::string("{") + kOrderId + "}";
  const std::string path = api_path("pos/RESTAURANT/orders/" + braced + "/void");
  cloud_.serve_json("POST", path, 200, R"({"status":"VOIDED"})");
  const ordered_json args = {
      {"apiBaseUrl", base_url()}, {"outlet", "RESTAURANT"}, {"orderId", braced}, {"reason", "  Wrong table \n"}};
  const auto voided = call("void_pos_order", args);
  ASSERT_TRUE(voided.ok) << voided.json;
  const auto sent = cloud_.requests_to("POST", path);
  ASSERT_EQ(sent.size(), 1u);
  // Spaces and the newline are cut from both ends, while the space between the words stays.
  EXPECT_EQ(sent[0].body, R"({"reason":"Wrong table"})");

  ordered_json offline = args;
  // Nothing but the address differs from the successful call, so the refusal comes from the outage
  // alone.
  offline["apiBaseUrl"] = unreachable_url();
  EXPECT_EQ(call("void_pos_order", offline),
            error_reply("DESKTOP_POS_VOID_REQUIRES_CLOUD",
                        "Voiding requires the cloud so stock and accounting remain consistent. Reconnect and try "
                        "again."));
  // A void is not kept for later, unlike an order submitted offline, which is queued.
  EXPECT_TRUE(outbox().empty());

  // With no profile left, a permission or session check would answer first if it ran first. The
  // reply about the order shows that the input is checked before the session. Nothing after this
  // can rely on being signed in.
  sign_out_locally();
  ordered_json bad = args;
  bad["orderId"] = "not-a-uuid";
  EXPECT_EQ(call("void_pos_order", bad),
            error_reply("DESKTOP_POS_VOID_INVALID",
                        "Select a valid order and enter a reason of at least four characters."));
}

TEST_F(PosCloudCommands, TheProductionBoardListsAndMovesOrdersWithItsOwnPermissionMessages) {
  cloud_.serve_json("GET", api_path("pos/BAR/orders"), 200, R"([{"id":"a","orderNumber":"B-1"}])");
  const std::string path = api_path(std::string("pos/BAR/orders/") + kOrderId + "/production-status");
  cloud_.serve_json("POST", path, 200, R"({"id":"a","status":"READY"})");

  const auto listed = call("load_production_orders", outlet_args("BAR"));
  // Compares the whole reply, so the list has to be passed on byte for byte.
  EXPECT_EQ(listed, (shell::CommandReply{true, R"([{"id":"a","orderNumber":"B-1"}])"}));
  const ordered_json update = {{"apiBaseUrl", base_url()}, {"outlet", "BAR"}, {"orderId", kOrderId}, {"status", "READY"}};
  EXPECT_TRUE(call("update_production_status", update).ok);
  const auto sent = cloud_.requests_to("POST", path);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].body, R"({"status":"READY"})");

  // SENT is not a status this command may set, and the other two show that the value is neither
  // upper-cased nor trimmed, in contrast to the reason for a void.
  for (const char* status : {"SENT", "ready", "READY "}) {
    ordered_json wrong = update;
    wrong["status"] = status;
    EXPECT_EQ(call("update_production_status", wrong),
              error_reply("DESKTOP_POS_STATUS_INVALID", "The order or production status is invalid."));
  }

  // Only viewing is left. Both calls are refused for preparing orders, each with its own sentence,
  // so the page can tell listing from updating.
  grant({"pos.view"});
  EXPECT_EQ(call("load_production_orders", outlet_args("BAR")),
            error_reply("DESKTOP_PERMISSION_DENIED", "This account cannot prepare POS orders."));
  EXPECT_EQ(call("update_production_status", update),
            error_reply("DESKTOP_PERMISSION_DENIED", "This account cannot update production orders."));

  // Restored because a missing permission would be reported before the address is tried.
  grant(kAllPosPermissions);
  EXPECT_EQ(call("load_production_orders", outlet_args("BAR", unreachable_url())),
            error_reply("DESKTOP_CLOUD_UNREACHABLE", "The cloud cannot be reached. Local data remains available."));
}

}  // namespace
}  // namespace korvane::testing
