// The JSON forms of the status and outbox records: key order, nulls, and the
// payload written as held JSON.
#include "sync/outbox_records.h"

#include <gtest/gtest.h>

#include "common/json_reader.h"
#include "common/json_writer.h"

namespace korvane::sync {
namespace {

std::string text_of(const nlohmann::ordered_json& value) {
  auto text = common::write_json(value);
  EXPECT_TRUE(text);
  return text.value_or("");
}

TEST(OutboxRecords, StatusKeepsItsKeyOrderAndWritesAbsentValuesAsNull) {
  DesktopStatus status{"dev-1", std::nullopt, 3, 2, 1, std::nullopt,
                       std::string(database::kStorageProtectionLabel)};
  EXPECT_EQ(text_of(desktop_status_json(status)),
            R"({"deviceId":"dev-1","propertyId":null,"schemaVersion":3,"pendingOperations":2,"conflicts":1,)"
            R"("lastSuccessfulSyncAt":null,"storageProtection":"AES-256-GCM )"
            "\xC2\xB7"
            R"( OS credential vault"})");

  status.property_id = "prop-1";
  status.last_successful_sync_at = "2024-05-01T10:00:00.123Z";
  const auto json = desktop_status_json(status);
  EXPECT_EQ(json["propertyId"], "prop-1");
  EXPECT_EQ(json["lastSuccessfulSyncAt"], "2024-05-01T10:00:00.123Z");
}

TEST(OutboxRecords, OperationKeepsItsKeyOrderAndWritesThePayloadAsHeldJson) {
  // Held JSON as the store opens it: keys sorted, a float that is whole.
  auto payload = common::read_json(R"({"order":{"total":2.0,"lines":[{"qty":1,"name":"Tea"}]},"outlet":"BAR"})");
  ASSERT_TRUE(payload);
  const OutboxOperation operation{"op-1", "POS_ORDER", "DESKTOP-1", "POS_ORDER_CREATE", *payload,
                                  "CONFLICT", 2, "2024-05-01T10:00:00.000Z", "REFUSED"};
  EXPECT_EQ(text_of(outbox_operation_json(operation)),
            R"({"operationId":"op-1","aggregateType":"POS_ORDER","aggregateId":"DESKTOP-1",)"
            R"("operationType":"POS_ORDER_CREATE",)"
            R"("payload":{"order":{"lines":[{"name":"Tea","qty":1}],"total":2.0},"outlet":"BAR"},)"
            R"("status":"CONFLICT","attempts":2,"createdAt":"2024-05-01T10:00:00.000Z","lastErrorCode":"REFUSED"})");
}

TEST(OutboxRecords, AListIsAnArrayInListOrderAndAMissingCodeIsNull) {
  const OutboxOperation first{"a", "T", "x", "O", nlohmann::json(nullptr), "PENDING", 0, "t1", std::nullopt};
  OutboxOperation second = first;
  second.operation_id = "b";
  const auto list = outbox_operations_json({first, second});
  ASSERT_TRUE(list.is_array());
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["operationId"], "a");
  EXPECT_EQ(list[1]["operationId"], "b");
  EXPECT_TRUE(list[0]["lastErrorCode"].is_null());
  EXPECT_TRUE(list[0]["payload"].is_null());
  EXPECT_EQ(text_of(outbox_operations_json({})), "[]");
}

}  // namespace
}  // namespace korvane::sync
