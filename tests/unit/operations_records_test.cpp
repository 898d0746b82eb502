// The hotel-operations records: names, the reply texts, the decoded inputs.
#include <gtest/gtest.h>

#include "operations/operational_records.h"

namespace korvane::operations {
namespace {

using nlohmann::json;

TEST(OperationsRecords, NamesReadBackExactlyAndNothingElse) {
  // Writes each area's name and reads it back, so the two directions can't drift apart.
  for (const auto area : {OperationalArea::FrontDesk, OperationalArea::Inventory, OperationalArea::Attendance,
                          OperationalArea::Assets}) {
    EXPECT_EQ(read_area_arg(area_name(area)), area);
  }
  EXPECT_EQ(area_name(OperationalArea::FrontDesk), "FRONT_DESK");
  // Names are matched byte for byte: lower case or a trailing blank gives nullopt instead of a
  // near match.
  EXPECT_EQ(read_area_arg("front_desk"), std::nullopt);
  EXPECT_EQ(read_area_arg("FRONT_DESK "), std::nullopt);
  EXPECT_EQ(read_mutation_kind("ASSET_CHECK_IN"), OperationalMutationKind::AssetCheckIn);
  EXPECT_EQ(read_mutation_kind("asset_check_in"), std::nullopt);
  EXPECT_EQ(read_action_kind("OWNER_HOUSE_TRANSFER"), FrontDeskActionKind::OwnerHouseTransfer);
  EXPECT_EQ(read_action_kind("check_out"), std::nullopt);
  EXPECT_EQ(action_kind_name(FrontDeskActionKind::RecordSplitPayment), "RECORD_SPLIT_PAYMENT");
}

// A queued change has no cloud reply yet. Its data member is written as null and not left out, so
// the reply has the same four members in either state.
TEST(OperationsRecords, QueuedResultKeepsANullDataMember) {
  const MutationResult queued{"3f0c2a4e-8b1d-4c6f-9e2a-7d5b1c3e9f01", SubmissionState::Queued, nullptr,
                              "Saved locally and waiting to sync."};
  EXPECT_EQ(serialize_mutation_result(queued),
            R"({"operationId":"3f0c2a4e-8b1d-4c6f-9e2a-7d5b1c3e9f01","state":"QUEUED","data":null,)"
            R"("message":"Saved locally and waiting to sync."})");
}

TEST(OperationsRecords, SyncedResultCarriesTheCloudBodyWithItsNumbers) {
  // The two levels are ordered differently: the result's own members keep a fixed order, while the
  // cloud body is a nlohmann::json object, which sorts its keys, so z, a, m comes out as a, m, z.
  // The float 2.0 keeps its fraction and doesn't turn into 2.
  const MutationResult synced{"op", SubmissionState::Synced, json{{"z", 2.0}, {"a", 1}, {"m", "\"q\""}},
                              "Saved to the cloud."};
  EXPECT_EQ(serialize_mutation_result(synced),
            R"({"operationId":"op","state":"SYNCED","data":{"a":1,"m":"\"q\"","z":2.0},)"
            R"("message":"Saved to the cloud."})");
  EXPECT_EQ(sync::write_submission_state(SubmissionState::Conflict), "CONFLICT");
}

TEST(OperationsRecords, EnvelopeWritesDataSourceAndCachedAtInOrder) {
  // check_json returns a result that must hold a value before it is dereferenced; the literal here
  // is valid JSON.
  const SnapshotEnvelope cached{*common::check_json(R"({"rooms":[]})"), SnapshotSource::Cache,
                                "2026-12-17T10:00:00.000Z"};
  EXPECT_EQ(serialize_snapshot_envelope(cached),
            R"({"data":{"rooms":[]},"source":"CACHE","cachedAt":"2026-12-17T10:00:00.000Z"})");
  // A live snapshot still writes cachedAt, as an empty string.
  const SnapshotEnvelope live{*common::check_json("[]"), SnapshotSource::Cloud, ""};
  EXPECT_EQ(serialize_snapshot_envelope(live), R"({"data":[],"source":"CLOUD","cachedAt":""})");
}

TEST(OperationsRecords, DecodedArgumentsBecomeInputs) {
  // Decoding reads the kind and takes the rest as it comes: the blank identifier is kept
  // untrimmed, and the payload may be an array. Whether such values are acceptable isn't decided
  // at this step.
  const auto mutation = mutation_input_from_json(
      json{{"aggregateId", "   "}, {"kind", "ATTENDANCE_RECORD"}, {"payload", json::array({1})}});
  ASSERT_TRUE(mutation);
  EXPECT_EQ(mutation->kind, OperationalMutationKind::AttendanceRecord);
  EXPECT_EQ(mutation->aggregate_id, "   ");
  EXPECT_EQ(mutation->payload, json::array({1}));

  const auto action =
      action_input_from_json(json{{"kind", "CHECK_OUT"}, {"payload", nullptr}, {"resourceId", "stay-1"}});
  ASSERT_TRUE(action);
  EXPECT_EQ(action->kind, FrontDeskActionKind::CheckOut);
  EXPECT_TRUE(action->payload.is_null());

  // A payload that is null was accepted above, but one that is absent is refused, so the decoder
  // tells the two apart.
  EXPECT_FALSE(action_input_from_json(json{{"kind", "CHECK_OUT"}, {"resourceId", "stay-1"}}));
  // CHECK_OUT names a front-desk action, not a queued change; the two sets of names are read
  // separately.
  EXPECT_FALSE(mutation_input_from_json(json{{"kind", "CHECK_OUT"}, {"aggregateId", "a"}, {"payload", 1}}));
}

}  // namespace
}  // namespace korvane::operations
