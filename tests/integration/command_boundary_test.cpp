// Text the page passes that the cloud must never receive: identifiers with
// control characters or past any cloud identifier's length, a completion's
// order that is no UUID, a settlement missing what the form sends, and an
// owner's-account posting by a user without that account's permission. Each
// is refused through the command channel with the command's own error, and
// the cloud's request log shows that nothing reached it.
#include <functional>
#include <string>

#include "pos_fixture.h"

namespace korvane::testing {
namespace {

using nlohmann::ordered_json;

// A well-formed UUID, so a completion case that uses it unchanged is refused for its payment, room
// or permission and not for its order. The last check of the test looks for it letter for letter
// in the request path.
constexpr const char* kOrderId = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";

// What each case holds unless it names its own set, so its refusal comes from the text passed and
// not from a lacking permission.
const std::vector<std::string> kEveryPermission = {
    "pos.create_order", "pos.complete_order", "stays.view",       "payments.receive",
    "rooms.change_status", "finance.owner_house.manage", "finance.view"};

// The fixture supplies two ends of every check: the address a command would have used, and the
// count of what arrived there.
class CommandBoundary : public PosTest {
 protected:
  // Takes the arguments by value, so a case's own copy stays unchanged. With a working address
  // filled in, a command that let bad text through would have somewhere to send it, and the
  // missing request is the refusal's doing.
  ordered_json with_base(ordered_json args) {
    args["apiBaseUrl"] = base_url();
    return args;
  }

  // The data requests that reached the cloud.
  std::size_t data_requests() {
    std::size_t count = 0;
    // Requests under auth/ add nothing, so a sign-in or a token refresh is not taken for data. Any
    // other path counts, whatever the cloud answered.
    for (const RecordedRequest& request : cloud_.requests()) count += request.path.starts_with(api_path("auth/")) ? 0 : 1;
    return count;
  }
};

// One payment of 10 in which the method id alone varies. array() is spelled out so that a single
// payment stays an element of a JSON list.
ordered_json cash(std::string method_id) {
  return {{"payments", ordered_json::array({{{"paymentMethodId", std::move(method_id)}, {"amount", 10}}})}};
}

// A settlement with each member filled. It is built anew on every call, so what one case erases or
// overwrites does not reach the next.
ordered_json settlement() {
  return {{"clientReference", "desktop-owner-1b4e28ba-2fa1-41d2-883f-0016d3cca427"},
          {"beneficiary", "Owner/MD"},
          {"amount", 100},
          {"paymentAccountId", "acct-bank"},
          {"settlementReference", "TRF-1"},
          {"purpose", "Owner House Account settlement"},
          {"approvalReference", "MD-7"},
          {"approvedById", "0d1e2f3a-4b5c-4d6e-8f7a-1b2c3d4e5f60"},
          {"transactionDate", "2025-07-14"}};
}

TEST_F(CommandBoundary, UnsafeOrIncompleteTextIsRefusedBeforeAnythingIsSent) {
  // The length must be given: 6 characters, the NUL and the x make 8. Without it the string would
  // end at the NUL and hold an ordinary "stay-1".
  const std::string nul("stay-1\0x", 8);
  const std::string too_long(129, 'a');
  const std::string ten_megabytes(10 * 1024 * 1024, 'm');
  // Whole replies are compared, so the message matters as well as the code: the folio and the
  // action share a code and differ in wording.
  const auto stay_invalid = error_reply("DESKTOP_FRONT_DESK_INVALID", "Select an in-house stay.");
  const auto action_invalid = error_reply("DESKTOP_FRONT_DESK_INVALID", "The front desk action is incomplete.");
  const auto order_invalid = error_reply("DESKTOP_POS_ORDER_INVALID", "The POS order is incomplete or invalid.");
  // Has the code of order_invalid; its message tells a completion's bad order id from a badly
  // built order.
  const auto not_selected =
      error_reply("DESKTOP_POS_ORDER_INVALID", "Select a cloud-saved order before taking payment.");
  const auto completion_invalid = error_reply(
      "DESKTOP_POS_COMPLETION_INVALID", "Choose one valid payment or an in-house room before completing the order.");
  const auto completion_denied = error_reply("DESKTOP_PERMISSION_DENIED", "This account cannot complete POS orders.");
  const auto settlement_invalid =
      error_reply("DESKTOP_OWNER_HOUSE_SETTLEMENT_INVALID", "Complete the Owner/MD settlement details.");

  // Kind and payload stay filled in, leaving the stay's id as the one thing to refuse.
  const auto action = [](std::string resource_id) {
    return ordered_json{{"action",
                         {{"kind", "RECORD_PAYMENT"},
                          {"resourceId", std::move(resource_id)},
                          {"payload", {{"paymentMethodId", "pm-cash"}, {"amount", 10}}}}}};
  };
  const auto complete = [](std::string order_id, ordered_json completion) {
    return ordered_json{{"outlet", "BAR"}, {"orderId", std::move(order_id)}, {"completion", std::move(completion)}};
  };
  // Each order gets a fresh reference before the change is applied, so no two cases submit the
  // same one.
  const auto submit = [](const std::function<void(ordered_json&)>& change) {
    ordered_json built = order("DESKTOP-" + common::new_uuid_v4().value());
    change(built);
    return ordered_json{{"outlet", "BAR"}, {"order", built}};
  };
  const auto settle = [](const std::function<void(ordered_json&)>& change) {
    ordered_json payload = settlement();
    change(payload);
    return ordered_json{{"payload", payload}};
  };
  // Sent twice with the same content, first by a cashier and at the end with every permission
  // listed above, so the permissions alone explain the different outcome.
  const ordered_json owner_posting = {{"ownerHouse",
                                       {{"clientReference", "0d1e2f3a-4b5c-4d6e-8f7a-1b2c3d4e5f61"},
                                        {"type", "OWNER_CREDIT_PURCHASE"},
                                        {"beneficiary", "Owner/MD"},
                                        {"purpose", "Dinner"},
                                        {"approvalReference", "MD-1"},
                                        {"approvedById", "0d1e2f3a-4b5c-4d6e-8f7a-1b2c3d4e5f60"},
                                        {"recoverable", true}}}};

  struct Case {
    const char* label;
    const char* command;
    ordered_json args;
    shell::CommandReply refusal;
    // A case that leaves this out gets the full list. The cashier's case replaces it with one
    // lacking finance.owner_house.manage.
    std::vector<std::string> permissions = kEveryPermission;
  };
  // In the table case the literal is split after the NUL, because "\01" would be read as a single
  // octal escape; the three characters are B, NUL and 1. The order id with a NUL appended begins
  // with a valid UUID, so a check that stopped at the NUL would accept it.
  const std::vector<Case> cases = {
      {"folio of a stay holding NUL", "load_front_desk_detail", {{"stayId", nul}}, stay_invalid},
      {"folio of a stay holding a line break", "load_front_desk_detail", {{"stayId", "stay-1\n"}}, stay_invalid},
      {"folio of a stay past any identifier", "load_front_desk_detail", {{"stayId", too_long}}, stay_invalid},
      {"action on a stay holding NUL", "submit_front_desk_action", action(nul), action_invalid},
      {"action on a stay holding DEL", "submit_front_desk_action", action("stay-1\x7f"), action_invalid},
      {"action on a stay past any identifier", "submit_front_desk_action", action(too_long), action_invalid},
      {"completion of an order that is no UUID", "complete_pos_order", complete("R-0042", cash("pm-cash")),
       not_selected},
      {"completion of an order holding NUL", "complete_pos_order",
       complete(std::string(kOrderId) + std::string(1, '\0'), cash("pm-cash")), not_selected},
      {"completion with a 10 MB payment method", "complete_pos_order", complete(kOrderId, cash(ten_megabytes)),
       completion_invalid},
      {"completion with a payment method holding NUL", "complete_pos_order",
       complete(kOrderId, cash(std::string("pm\0cash", 7))), completion_invalid},
      {"room posting to a stay holding a tab", "complete_pos_order",
       complete(kOrderId, {{"postToRoom", true}, {"stayId", "stay\t1"}}), completion_invalid},
      {"owner's account by a cashier", "complete_pos_order", complete(kOrderId, owner_posting), completion_denied,
       {"pos.view", "pos.create_order", "pos.complete_order"}},
      {"order with a table holding NUL", "submit_pos_order",
       submit([](ordered_json& o) { o["tableId"] = std::string("B\0" "1", 3); }), order_invalid},
      {"order with an item past any identifier", "submit_pos_order",
       submit([&](ordered_json& o) { o["items"][0]["menuItemId"] = too_long; }), order_invalid},
      {"settlement without members", "settle_owner_house", {{"payload", ordered_json::object()}}, settlement_invalid},
      {"settlement without an amount", "settle_owner_house", settle([](ordered_json& p) { p.erase("amount"); }),
       settlement_invalid},
      {"settlement of a text amount", "settle_owner_house", settle([](ordered_json& p) { p["amount"] = "100"; }),
       settlement_invalid},
      {"settlement dated in another form", "settle_owner_house",
       settle([](ordered_json& p) { p["transactionDate"] = "14/07/2025"; }), settlement_invalid},
      {"settlement into a 10 MB account", "settle_owner_house",
       settle([&](ordered_json& p) { p["paymentAccountId"] = ten_megabytes; }), settlement_invalid},
      {"settlement approved by nobody", "settle_owner_house", settle([](ordered_json& p) { p["approvedById"] = ""; }),
       settlement_invalid},
      {"settlement without a purpose", "settle_owner_house", settle([](ordered_json& p) { p["purpose"] = "  "; }),
       settlement_invalid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Granted anew for every case, since the cashier's shorter list would otherwise stay in force
    // for the cases after it.
    grant(c.permissions);
    EXPECT_EQ(call(c.command, with_base(c.args)), c.refusal);
  }
  EXPECT_EQ(data_requests(), 0u);
  // A refused order must not be kept either: an entry here could be replayed to the cloud later.
  EXPECT_TRUE(outbox().empty());

  // The same owner's-account posting goes out for one who holds both.
  grant(kEveryPermission);
  // The command is expected to fail even now. What matters is the single POST that reaches the
  // order's path, which shows that the earlier refusal came before sending.
  EXPECT_FALSE(call("complete_pos_order", with_base(complete(kOrderId, owner_posting))).ok);
  EXPECT_EQ(cloud_.count("POST", api_path(std::string("pos/BAR/orders/") + kOrderId + "/complete")), 1u);
}

}  // namespace
}  // namespace korvane::testing
