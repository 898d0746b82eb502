// The JSON forms of the status and outbox records: key order, nulls, and the
// payload carried as the store's checked text.
#include "sync/outbox_records.h"

#include <gtest/gtest.h>

#include "common/json_reader.h"
#include "common/json_writer.h"

namespace korvane::sync {
namespace {

// Goes through common::write_json, so key order and escapes are compared as written text. An
// ASSERT macro cannot be used in a function that returns a value, so a failed write is recorded
// here and the empty text then fails the caller's comparison as well.
std::string text_of(const nlohmann::ordered_json& value) {
  auto text = common::write_json(value);
  EXPECT_TRUE(text);
  return text.value_or("");
}

TEST(OutboxRecords, StatusKeepsItsKeyOrderAndWritesAbsentValuesAsNull) {
  // The values go in by position: 3, 2 and 1 are the schema version, pending operations and
  // conflicts, and the last 4 is awaitingOtherUsers. They all differ, so two swapped counters
  // would show in the text.
  DesktopStatus status{"dev-1", std::nullopt, 3, 2, 1, std::nullopt,
                       std::string(database::kStorageProtectionLabel), 4};
  // A raw string does not read \x escapes, so the two UTF-8 bytes of the middle dot sit in an
  // ordinary literal between raw ones.
  EXPECT_EQ(text_of(desktop_status_json(status)),
            R"({"deviceId":"dev-1","propertyId":null,"schemaVersion":3,"pendingOperations":2,"conflicts":1,)"
            R"("lastSuccessfulSyncAt":null,"storageProtection":"AES-256-GCM )"
            "\xC2\xB7"
            R"( OS credential vault","awaitingOtherUsers":4})");

  status.property_id = "prop-1";
  status.last_successful_sync_at = "2024-05-01T10:00:00.123Z";
  const auto json = desktop_status_json(status);
  EXPECT_EQ(json["propertyId"], "prop-1");
  EXPECT_EQ(json["lastSuccessfulSyncAt"], "2024-05-01T10:00:00.123Z");
}

// A text has to pass check_json to become a CheckedJson. If it is refused, the test is marked as
// failed and carries on with a default value, which the list form writes as null.
common::CheckedJson checked(std::string text) {
  auto value = common::check_json(std::move(text));
  EXPECT_TRUE(value);
  return value.value_or(common::CheckedJson{});
}

std::string list_text(const std::vector<OutboxOperation>& operations) {
  auto text = outbox_operations_text(operations);
  EXPECT_TRUE(text);
  return text ? text->text() : "";
}

TEST(OutboxRecords, OperationKeepsItsKeyOrderAndCarriesThePayloadAsStored) {
  // Held JSON as the store sealed it: keys sorted, a float that is whole.
  const OutboxOperation operation{"op-1", "POS_ORDER", "DESKTOP-1", "POS_ORDER_CREATE",
                                  checked(R"({"order":{"lines":[{"name":"Tea","qty":1}],"total":2.0},"outlet":"BAR"})"),
                                  "CONFLICT", 2, "2024-05-01T10:00:00.000Z", "REFUSED"};
  // Nothing in the payload may be reformatted: total stays 2.0 and is not shortened to 2, while
  // attempts, an integer column, is written as 2.
  EXPECT_EQ(list_text({operation}),
            R"([{"operationId":"op-1","aggregateType":"POS_ORDER","aggregateId":"DESKTOP-1",)"
            R"("operationType":"POS_ORDER_CREATE",)"
            R"("payload":{"order":{"lines":[{"name":"Tea","qty":1}],"total":2.0},"outlet":"BAR"},)"
            R"("status":"CONFLICT","attempts":2,"createdAt":"2024-05-01T10:00:00.000Z","lastErrorCode":"REFUSED"}])");
}

TEST(OutboxRecords, AListIsAnArrayInListOrderAndAMissingCodeIsNull) {
  const OutboxOperation first{"a", "T", "x", "O", common::CheckedJson{}, "PENDING", 0, "t1", std::nullopt};
  OutboxOperation second = first;
  second.operation_id = "b";
  // The text is parsed back, so this test rests on element order and nulls and not on exact
  // spelling.
  auto list = common::read_json(list_text({first, second}));
  ASSERT_TRUE(list);
  ASSERT_TRUE(list->is_array());
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ((*list)[0]["operationId"], "a");
  EXPECT_EQ((*list)[1]["operationId"], "b");
  EXPECT_TRUE((*list)[0]["lastErrorCode"].is_null());
  EXPECT_TRUE((*list)[0]["payload"].is_null());
  EXPECT_EQ(list_text({}), "[]");
}

// The text form must come out byte for byte as the tree form did, escapes
// included, so no page sees a different reply.
TEST(OutboxRecords, TextFormMatchesTheTreeFormForAwkwardStrings) {
  // Each string fills all the text columns in turn, so an escaping difference in one column cannot
  // hide behind the others.
  const std::string awkward[] = {"plain", "quote \" and \\ backslash", "tab\tnew\nline\r", "\b\f\x01\x1f\x7f",
                                 "caf\xC3\xA9 \xF0\x9F\x98\x80", "/slash/", ""};
  for (const std::string& text : awkward) {
    const OutboxOperation operation{text, text, text, text, checked(R"({"k":"v"})"), text, -9, text, text};
    // An ordered_json keeps insertion order, so the order of the assignments below is the key
    // order the text form has to match.
    nlohmann::ordered_json tree = nlohmann::ordered_json::object();
    tree["operationId"] = text;
    tree["aggregateType"] = text;
    tree["aggregateId"] = text;
    tree["operationType"] = text;
    tree["payload"] = {{"k", "v"}};
    tree["status"] = text;
    tree["attempts"] = -9;
    tree["createdAt"] = text;
    tree["lastErrorCode"] = text;
    EXPECT_EQ(list_text({operation}), "[" + text_of(tree) + "]");
  }
  // A column that is not UTF-8 cannot be written.
  const OutboxOperation broken{"a\xff", "T", "x", "O", common::CheckedJson{}, "PENDING", 0, "t1", std::nullopt};
  // The byte 0xFF never occurs in UTF-8. One such column fails the whole list; it is not replaced
  // or skipped.
  EXPECT_FALSE(outbox_operations_text({broken}));
}

}  // namespace
}  // namespace korvane::sync
