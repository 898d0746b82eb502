// The written forms of point-of-sale records: every key, null for empty,
// keys in byte order, quantities and amounts as floats; the reply's key order.
#include <gtest/gtest.h>

#include "common/json_writer.h"
#include "pos/pos_records.h"

namespace korvane::pos {
namespace {

using nlohmann::json;

// The order as the dispatcher hands it over: every declared key present.
json decoded_order() {
  // Optional fields are present as null, not left out. The first quantity is the integer 2 and the
  // second a fraction, so the reader meets both kinds of number.
  return json{{"clientReference", "DESKTOP-0001"},
              {"orderType", "DINE_IN"},
              {"tableId", nullptr},
              {"stayId", nullptr},
              {"customerName", "Ana Lima"},
              {"covers", 2},
              {"notes", nullptr},
              {"action", "SEND"},
              {"items", json::array({json{{"menuItemId", "item-1"}, {"quantity", 2}, {"notes", nullptr}},
                                     json{{"menuItemId", "item-2"}, {"quantity", 0.25}, {"notes", "no ice"}}})}};
}

// value() throws if the text cannot be written, which fails the test at once without comparing an
// empty string.
std::string written(const json& value) { return common::write_json(value).value(); }

TEST(PosRecords, AnOrderIsWrittenWithEveryKeyInByteOrderNullsAndFloatQuantities) {
  // The order goes through the typed record and back, so the text below shows what the record
  // keeps and not merely a copy of the input.
  const auto order = read_pos_order_input(decoded_order());
  ASSERT_TRUE(order);
  // The quantity 2 comes back as 2.0 because the record holds it as a floating-point number, while
  // covers stays the integer 2. The items keep their list order; only the keys inside them are
  // sorted.
  EXPECT_EQ(written(pos_order_input_to_value(*order)),
            R"({"action":"SEND","clientReference":"DESKTOP-0001","covers":2,"customerName":"Ana Lima",)"
            R"("items":[{"menuItemId":"item-1","notes":null,"quantity":2.0},)"
            R"({"menuItemId":"item-2","notes":"no ice","quantity":0.25}],)"
            R"("notes":null,"orderType":"DINE_IN","stayId":null,"tableId":null})");
}

TEST(PosRecords, TheOutboxPayloadWrapsTheOrderWithItsOutlet) {
  const auto order = read_pos_order_input(decoded_order());
  ASSERT_TRUE(order);
  const json body = pos_order_input_to_value(*order);
  // The wrapper takes the order in its written form, not the typed record, so the same body can
  // serve elsewhere without a second conversion.
  const json payload = pos_order_payload(PosOutlet::Bar, body);
  // The expected text is built from the body's own text, so the test pins just the wrapper: two
  // keys, with "order" sorting before "outlet", and the order embedded without change.
  EXPECT_EQ(written(payload), R"({"order":)" + written(body) + R"(,"outlet":"BAR"})");
}

TEST(PosRecords, CompletionsAreWrittenWithAllFourKeys) {
  struct Case {
    const char* label;
    json decoded;
    const char* expected;
  };
  // A null postToRoom stays null and does not turn into false, which the third case writes as a
  // value of its own. The integer amount 12500 becomes 12500.0, as quantities do. ownerHouse is
  // carried as free JSON: its members are not interpreted, and type moves from first to last only
  // because the keys are sorted.
  const std::vector<Case> cases = {
      {"room posting",
       {{"postToRoom", true}, {"stayId", "stay-7"}, {"payments", nullptr}, {"ownerHouse", nullptr}},
       R"({"ownerHouse":null,"payments":null,"postToRoom":true,"stayId":"stay-7"})"},
      {"payment without reference, integral amount",
       {{"postToRoom", nullptr},
        {"stayId", nullptr},
        {"payments", json::array({json{{"paymentMethodId", "cash"}, {"amount", 12500}, {"reference", nullptr}}})},
        {"ownerHouse", nullptr}},
       R"({"ownerHouse":null,"payments":[{"amount":12500.0,"paymentMethodId":"cash","reference":null}],)"
       R"("postToRoom":null,"stayId":null})"},
      {"owner house passed on unchanged, keys in byte order",
       {{"postToRoom", false},
        {"stayId", nullptr},
        {"payments", nullptr},
        {"ownerHouse", json{{"type", "OWNER_CREDIT_PURCHASE"}, {"recoverable", true}, {"approvedById", "u-2"}}}},
       R"({"ownerHouse":{"approvedById":"u-2","recoverable":true,"type":"OWNER_CREDIT_PURCHASE"},)"
       R"("payments":null,"postToRoom":false,"stayId":null})"},
  };
  for (const Case& c : cases) {
    const auto completion = read_pos_completion_input(c.decoded);
    // The completion is dereferenced next, so a refused input has to end the test here.
    ASSERT_TRUE(completion) << c.label;
    EXPECT_EQ(written(pos_completion_input_to_value(*completion)), c.expected) << c.label;
  }
}

TEST(PosRecords, TheResultKeepsItsDeclaredKeyOrder) {
  // The outer keys follow the declared order, with state before order, and are not sorted. The
  // order inside is an ordinary json object, so its id comes before status although it was given
  // second.
  const PosOrderResult synced{"op-1", SubmissionState::Synced, json{{"status", "OPEN"}, {"id", "o-1"}},
                              "Order saved to the cloud."};
  EXPECT_EQ(serialize_pos_order_result(synced).value(),
            R"({"operationId":"op-1","state":"SYNCED","order":{"id":"o-1","status":"OPEN"},)"
            R"("message":"Order saved to the cloud."})");
  // A queued result has no order from the cloud yet. The key is still written, as null, so the
  // reply has the same shape in both states.
  const PosOrderResult queued{"op-2", SubmissionState::Queued, std::nullopt,
                              "Order saved locally and will sync automatically."};
  EXPECT_EQ(serialize_pos_order_result(queued).value(),
            R"({"operationId":"op-2","state":"QUEUED","order":null,)"
            R"("message":"Order saved locally and will sync automatically."})");
}

TEST(PosRecords, OutletsAreReadExactly) {
  EXPECT_EQ(parse_pos_outlet("RESTAURANT"), PosOutlet::Restaurant);
  EXPECT_EQ(parse_pos_outlet("BAR"), PosOutlet::Bar);
  // The text is neither trimmed nor changed in case, so a space on either side is enough for a
  // refusal.
  for (const char* text : {"bar", " BAR", "BAR ", "", "KITCHEN"}) EXPECT_FALSE(parse_pos_outlet(text)) << text;
}

}  // namespace
}  // namespace korvane::pos
