// The checks made before a point-of-sale command reads the session or
// reaches the cloud: byte lengths, ranges, the completion modes, identifiers,
// history window texts and the encodings that keep page texts in their place.
#include <gtest/gtest.h>

#include <functional>

#include "pos/pos_paths.h"
#include "pos/pos_validation.h"

namespace korvane::pos {
namespace {

using nlohmann::json;

// An order that passes every check, so that a case changing one field is judged on that field
// alone. Its reference, "DESKTOP-1", is 9 bytes long, inside the accepted 8 to 100.
PosOrderInput valid_order() {
  PosOrderInput order;
  order.client_reference = "DESKTOP-1";
  order.order_type = "DINE_IN";
  order.action = "SEND";
  order.items = {PosOrderItemInput{"item-1", 1, std::nullopt}};
  return order;
}

// Leaves the method fixed at "cash", so cases built with it vary only in amount and reference.
PosPaymentInput payment(double amount, std::optional<std::string> reference = std::nullopt) {
  return PosPaymentInput{"cash", amount, std::move(reference)};
}

TEST(PosValidation, OrderRules) {
  // Tells bytes from characters: 40 copies make 80 bytes and pass, while 51 copies make 102 bytes
  // and fail, although 51 characters would fit a limit of 100.
  const std::string two_byte = "\xC3\xA9";  // é
  auto repeat = [](const std::string& unit, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += unit;
    return out;
  };
  struct Case {
    const char* label;
    // Edits a fresh copy of the valid order in place; "as built" changes nothing and proves that
    // the starting point is accepted.
    std::function<void(PosOrderInput&)> change;
    bool accepted;
  };
  // Most limits are tested on both sides: references of 8 to 100 bytes, item ids of 1 to 128, item
  // notes up to 500, covers from 1 to 50, and quantities above 0 and up to 999, fractions
  // included. An empty table id passes while an empty item id does not. Control characters are
  // refused in references and ids. The literal "T\0" "1" is split because \01 would be read as a
  // single octal escape, and the length 3 keeps the NUL inside the string.
  const std::vector<Case> cases = {
      {"as built", [](PosOrderInput&) {}, true},
      {"reference of 7 bytes", [](auto& o) { o.client_reference = "1234567"; }, false},
      {"reference of 8 bytes", [](auto& o) { o.client_reference = "12345678"; }, true},
      {"reference of 100 bytes", [](auto& o) { o.client_reference = std::string(100, 'r'); }, true},
      {"reference of 101 bytes", [](auto& o) { o.client_reference = std::string(101, 'r'); }, false},
      {"40 two-byte characters", [&](auto& o) { o.client_reference = repeat(two_byte, 40); }, true},
      {"51 two-byte characters", [&](auto& o) { o.client_reference = repeat(two_byte, 51); }, false},
      {"lower-case order type", [](auto& o) { o.order_type = "dine_in"; }, false},
      {"room service", [](auto& o) { o.order_type = "ROOM_SERVICE"; }, true},
      {"lower-case action", [](auto& o) { o.action = "send"; }, false},
      {"hold", [](auto& o) { o.action = "HOLD"; }, true},
      {"no items", [](auto& o) { o.items.clear(); }, false},
      {"empty item id", [](auto& o) { o.items[0].menu_item_id.clear(); }, false},
      {"quantity 999", [](auto& o) { o.items[0].quantity = 999; }, true},
      {"quantity 999.5", [](auto& o) { o.items[0].quantity = 999.5; }, false},
      {"quantity 0", [](auto& o) { o.items[0].quantity = 0; }, false},
      {"quantity -1", [](auto& o) { o.items[0].quantity = -1; }, false},
      {"quantity 0.25", [](auto& o) { o.items[0].quantity = 0.25; }, true},
      {"quantity not finite", [](auto& o) { o.items[0].quantity = std::numeric_limits<double>::infinity(); }, false},
      {"item notes of 500 bytes", [](auto& o) { o.items[0].notes = std::string(500, 'n'); }, true},
      {"item notes of 501 bytes", [](auto& o) { o.items[0].notes = std::string(501, 'n'); }, false},
      {"order notes of any length", [](auto& o) { o.notes = std::string(5000, 'n'); }, true},
      {"covers 0", [](auto& o) { o.covers = 0; }, false},
      {"covers 1", [](auto& o) { o.covers = 1; }, true},
      {"covers 50", [](auto& o) { o.covers = 50; }, true},
      {"covers 51", [](auto& o) { o.covers = 51; }, false},
      {"takeaway with a table", [](auto& o) { o.order_type = "TAKEAWAY", o.table_id = "T1"; }, true},
      {"reference holding a line break", [](auto& o) { o.client_reference = "DESKTOP-\n1"; }, false},
      {"item id of 128 bytes", [](auto& o) { o.items[0].menu_item_id = std::string(128, 'i'); }, true},
      {"item id of 129 bytes", [](auto& o) { o.items[0].menu_item_id = std::string(129, 'i'); }, false},
      {"item id holding DEL", [](auto& o) { o.items[0].menu_item_id = "item\x7f"; }, false},
      {"empty table id", [](auto& o) { o.table_id = ""; }, true},
      {"table id holding NUL", [](auto& o) { o.table_id = std::string("T\0" "1", 3); }, false},
      {"stay id of 129 bytes", [](auto& o) { o.stay_id = std::string(129, 's'); }, false},
      {"customer name of any length", [](auto& o) { o.customer_name = std::string(5000, 'c'); }, true},
  };
  for (const Case& c : cases) {
    // Built anew for each case, so one change cannot leak into the next.
    PosOrderInput order = valid_order();
    c.change(order);
    const auto checked = validate_pos_order(order);
    EXPECT_EQ(checked.has_value(), c.accepted) << c.label;
    if (!checked) {
      // All order rules share one code and message, so the caller cannot tell from the error which
      // field was refused.
      EXPECT_EQ(checked.error(),
                auth::auth_error("DESKTOP_POS_ORDER_INVALID", "The POS order is incomplete or invalid."));
    }
  }
}

// A completion has to settle the order in one way: by payments, by posting to a room with a stay,
// or to the owner house. Mixing the owner house with a room is refused, and so is giving nothing.
TEST(PosValidation, CompletionModes) {
  struct Case {
    const char* label;
    // Filled by position: post to room, stay, payments, owner house.
    PosCompletionInput completion;
    bool accepted;
  };
  // Has to be an explicit object, because a json built from nothing is null. An empty object is
  // enough to choose the owner house, while text or an array is not.
  const json owner = json::object();
  // A false room flag counts as no room, so payments are still allowed beside it. A stay without a
  // room is refused even when it is empty, as "one payment with an empty stay" shows. An empty
  // payment list does not count as a second mode next to a room. One to four payments are allowed,
  // each above 0, with a method of 1 to 128 bytes and a reference of at most 150.
  const std::vector<Case> cases = {
      {"one payment", {std::nullopt, std::nullopt, std::vector{payment(10)}, std::nullopt}, true},
      {"one payment, room false", {false, std::nullopt, std::vector{payment(10)}, std::nullopt}, true},
      {"one payment with an empty stay", {std::nullopt, "", std::vector{payment(10)}, std::nullopt}, false},
      {"four payments", {std::nullopt, std::nullopt, std::vector(4, payment(2.5)), std::nullopt}, true},
      {"a fifth payment", {std::nullopt, std::nullopt, std::vector(5, payment(2)), std::nullopt}, false},
      {"payment of 0.001", {std::nullopt, std::nullopt, std::vector{payment(0.001)}, std::nullopt}, true},
      {"payment of 0", {std::nullopt, std::nullopt, std::vector{payment(0)}, std::nullopt}, false},
      {"negative payment", {std::nullopt, std::nullopt, std::vector{payment(-5)}, std::nullopt}, false},
      {"reference of 150 bytes",
       {std::nullopt, std::nullopt, std::vector{payment(1, std::string(150, 'r'))}, std::nullopt}, true},
      {"reference of 151 bytes",
       {std::nullopt, std::nullopt, std::vector{payment(1, std::string(151, 'r'))}, std::nullopt}, false},
      {"empty method", {std::nullopt, std::nullopt, std::vector{PosPaymentInput{"", 1, {}}}, std::nullopt}, false},
      {"method of 128 bytes",
       {std::nullopt, std::nullopt, std::vector{PosPaymentInput{std::string(128, 'm'), 1, {}}}, std::nullopt}, true},
      {"method of 129 bytes",
       {std::nullopt, std::nullopt, std::vector{PosPaymentInput{std::string(129, 'm'), 1, {}}}, std::nullopt}, false},
      {"method holding a tab", {std::nullopt, std::nullopt, std::vector{PosPaymentInput{"pm\tcash", 1, {}}}, std::nullopt},
       false},
      {"room with a stay holding NUL", {true, std::string("s\0", 2), std::nullopt, std::nullopt}, false},
      {"room with a stay of 129 bytes", {true, std::string(129, 's'), std::nullopt, std::nullopt}, false},
      {"room with stay and empty payments", {true, "s", std::vector<PosPaymentInput>{}, std::nullopt}, true},
      {"room alone", {true, std::nullopt, std::nullopt, std::nullopt}, false},
      {"room with empty stay", {true, "", std::nullopt, std::nullopt}, false},
      {"owner house empty object", {std::nullopt, std::nullopt, std::nullopt, owner}, true},
      {"owner house text", {std::nullopt, std::nullopt, std::nullopt, json("x")}, false},
      {"owner house array", {std::nullopt, std::nullopt, std::nullopt, json::array()}, false},
      {"owner house with room", {true, "s", std::nullopt, owner}, false},
      {"nothing at all", {}, false},
  };
  for (const Case& c : cases) {
    const auto checked = validate_pos_completion(c.completion);
    EXPECT_EQ(checked.has_value(), c.accepted) << c.label;
    if (!checked) {
      // The code alone is compared here; the message is left open.
      EXPECT_EQ(checked.error().code, "DESKTOP_POS_COMPLETION_INVALID") << c.label;
    }
  }
}

TEST(PosValidation, VoidReasonsAreCountedInBytes) {
  // A well-formed order id shared by the cases about the reason, so that only the reason can fail
  // them.
  const std::string id = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";
  struct Case {
    std::string order_id;
    std::string reason;
    bool accepted;
  };
  // The two limits are measured on different texts. The minimum of 4 bytes applies after trimming:
  // "  spi  " has 7 bytes but only 3 remain. The maximum of 500 applies before it: a space, 499
  // letters and a space make 501 bytes and fail, although the trimmed reason would fit.
  const std::vector<Case> cases = {
      {id, "  spil  ", true},
      {id, "  spi  ", false},
      {id, "\xC3\xA9\xC3\xA9", true},  // two characters, four bytes
      {id, std::string(500, 'r'), true},
      {id, std::string(501, 'r'), false},
      {id, " " + std::string(499, 'r') + " ", false},  // 501 bytes before trimming
      {id, "\xE3\x80\x80wine\xE3\x80\x80", true},      // ideographic spaces trimmed
      {"not-an-id", "spilled wine", false},
  };
  for (const Case& c : cases) {
    const auto checked = validate_pos_void(c.order_id, c.reason);
    EXPECT_EQ(checked.has_value(), c.accepted) << c.reason.size();
    if (!checked) {
      EXPECT_EQ(checked.error().code, "DESKTOP_POS_VOID_INVALID");
    }
  }
}

TEST(PosValidation, HistoryWindowTextsAndProductionStatuses) {
  // The timestamp has 24 bytes and the added zeros 16, which makes exactly 40, the longest text
  // accepted. It is no real date, yet it passes, so the check is one of form and length and does
  // not parse the date.
  const std::string forty = "2026-03-29T00:00:00.000Z" + std::string(16, '0');
  EXPECT_TRUE(validate_history_window("2026-03-29T00:00:00.000Z", "2026-03-29T23:00:00.000Z"));
  EXPECT_TRUE(validate_history_window(forty, forty));
  EXPECT_TRUE(validate_history_window("2026-03-30T00:00:00.000Z", "2026-03-29T00:00:00.000Z"));  // order unchecked
  // In each pair one side is good and the other bad, so both ends of the window are shown to be
  // checked. A plain date has no "T", a lower-case "t" does not count as one, and forty plus one
  // more zero is 41 bytes.
  for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
           {"2026-03-29", "2026-03-30T00:00:00.000Z"},
           {"", "2026-03-30T00:00:00.000Z"},
           {forty + "0", "2026-03-30T00:00:00.000Z"},
           {"2026-03-29t00:00", "2026-03-30T00:00:00.000Z"},
           {"2026-03-29T00:00:00.000Z", "2026-03-30"}}) {
    const auto checked = validate_history_window(from, to);
    // Ends the test if the window was accepted, since there would be no error to read below.
    ASSERT_FALSE(checked) << from << " " << to;
    EXPECT_EQ(checked.error(), auth::auth_error("DESKTOP_POS_HISTORY_DATE_INVALID", "Choose a valid order date."));
  }

  const std::string id = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";
  for (const char* status : {"PREPARING", "READY", "SERVED"}) EXPECT_TRUE(validate_production_update(id, status));
  // These fail on the status alone, as the id is the valid one used above. Case and a trailing
  // space both matter here too.
  for (const char* status : {"SENT", "ready", "READY ", ""}) EXPECT_FALSE(validate_production_update(id, status));
  // The status is valid here, so it is the id that is refused.
  EXPECT_FALSE(validate_production_update("..", "READY"));
}

TEST(PosPaths, HistoryDatesAreQueryValuesThatCannotExtendTheQuery) {
  // Colons, hyphens and dots are left as they are, so an ordinary timestamp stays readable in the
  // path.
  EXPECT_EQ(pos_history_path(PosOutlet::Bar, "2026-03-29T00:00:00.000Z", "2026-03-29T23:00:00.000Z"),
            "pos/BAR/orders/history?from=2026-03-29T00:00:00.000Z&to=2026-03-29T23:00:00.000Z");
  // Left raw, the & would start a second outlet parameter and the # would end the query. A plus
  // sign becomes %2B, since many servers read a raw one as a space, and the space itself becomes
  // %20. The percent sign is encoded as %25, so it cannot start an escape of its own.
  EXPECT_EQ(pos_history_path(PosOutlet::Restaurant, "T&outlet=BAR#x", "T+1 %"),
            "pos/RESTAURANT/orders/history?from=T%26outlet%3DBAR%23x&to=T%2B1%20%25");
}

}  // namespace
}  // namespace korvane::pos
