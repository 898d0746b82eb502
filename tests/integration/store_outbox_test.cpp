// The outbox queue against a real store file: queue order, duplicate ids,
// clearing, and rows that cannot be listed.
#include "crypto/payload_context.h"
#include "crypto/protected_value.h"
#include "database/conflict_store.h"
#include "database/outbox_queue.h"
#include "store_fixture.h"

namespace korvane::database {
namespace {

using testing::kIntegrityFailed;
using testing::query_int;
using testing::query_text;

// Keeps the order of the list, so one comparison with a literal vector checks both which rows came
// back and in what sequence.
std::vector<std::string> ids_of(const std::vector<OutboxOperation>& operations) {
  std::vector<std::string> ids;
  for (const auto& operation : operations) ids.push_back(operation.operation_id);
  return ids;
}

// The tests queue, list and clear through db(), and use inspector() for raw SQL that damages rows
// or reads columns the list does not return.
class OutboxStore : public testing::StoreTest {};

TEST_F(OutboxStore, AnEmptyOutboxListsAsAnEmptyList) {
  auto listed = list_outbox(db());
  ASSERT_TRUE(listed) << listed.error();
  EXPECT_TRUE(listed->empty());
}

TEST_F(OutboxStore, AQueuedChangeListsPendingWithNoAttemptsAndItsPayloadOpened) {
  // The 2.0 must come back as 2.0 and not as 2, so the text check below also shows that the number
  // kept its floating type.
  const nlohmann::json payload = {{"outlet", "BAR"}, {"order", {{"lines", {1, 2}}, {"total", 2.0}}}};
  enqueue("op-1", payload);

  auto listed = list_outbox(db());
  ASSERT_TRUE(listed) << listed.error();
  // Has to stop the test on a wrong size, because front() on an empty vector is undefined.
  ASSERT_EQ(listed->size(), 1u);
  const OutboxOperation& row = listed->front();
  EXPECT_EQ(row.operation_id, "op-1");
  EXPECT_EQ(row.aggregate_type, "POS_ORDER");
  EXPECT_EQ(row.aggregate_id, "DESKTOP-ref");
  EXPECT_EQ(row.operation_type, "POS_ORDER_CREATE");
  // Carried as the sealed text: the held form, keys in ascending order.
  EXPECT_EQ(row.payload.text(), R"({"order":{"lines":[1,2],"total":2.0},"outlet":"BAR"})");
  EXPECT_EQ(row.status, "PENDING");
  EXPECT_EQ(row.attempts, 0);
  // The clock value cannot be predicted, so only its length is checked: 2024-05-01T10:00:00.000Z
  // has 24 characters.
  EXPECT_EQ(row.created_at.size(), 24u);
  EXPECT_FALSE(row.last_error_code);

  // Stored sealed, as a JSON string under the row's own context, with the
  // plain columns the list does not carry.
  const auto column = query_text(inspector(), "SELECT payload_json FROM sync_outbox");
  ASSERT_TRUE(column);
  // Eight characters, because the JSON quote comes first: one for the quote and seven for enc:v1:.
  EXPECT_EQ(column->substr(0, 8), "\"enc:v1:");
  auto opened = crypto::unprotect_value(db().key, *column, crypto::operation_context("op-1"));
  ASSERT_TRUE(opened) << opened.error();
  EXPECT_EQ(*opened, payload);
  EXPECT_EQ(query_text(inspector(), "SELECT property_id || '|' || user_id FROM sync_outbox"), "prop-1|user-1");
}

TEST_F(OutboxStore, ChangesOfTheSameMillisecondListInTheOrderTheyWereQueued) {
  // Ids that sort the other way round, so only insertion order can explain
  // the result.
  for (const char* id : {"op-z", "op-m", "op-a"}) enqueue(id);
  // Queued last but given a stamp one millisecond before the others, so it must come first: the
  // time decides, and insertion order only breaks ties.
  enqueue("op-early");
  // The first statement stamps all four rows alike, so it must run before the one that moves
  // op-early back. The other way round it would overwrite that earlier time.
  testing::exec(inspector(), "UPDATE sync_outbox SET created_at = '2024-05-01T10:00:00.000Z';"
                             "UPDATE sync_outbox SET created_at = '2024-05-01T09:59:59.999Z' "
                             "WHERE operation_id = 'op-early'");

  auto listed = list_outbox(db());
  ASSERT_TRUE(listed) << listed.error();
  EXPECT_EQ(ids_of(*listed), (std::vector<std::string>{"op-early", "op-z", "op-m", "op-a"}));
}

TEST_F(OutboxStore, QueueingAKnownIdSucceedsAndLeavesTheFirstRowAsItWas) {
  enqueue("op-1", nlohmann::json{{"first", true}});
  // Gives the row a history to lose. A fresh row has a NULL last_error_code, and in SQL a || with
  // NULL gives NULL, so without the conflict both readings would be NULL and would match whatever
  // had changed.
  ASSERT_TRUE(record_conflict(db(), "op-1", "REFUSED", "No."));
  const auto before = query_text(inspector(), "SELECT payload_json || status || attempts || created_at || "
                                              "last_attempt_at || last_error_code FROM sync_outbox");

  enqueue("op-1", nlohmann::json{{"second", true}});

  EXPECT_EQ(query_int(inspector(), "SELECT COUNT(*) FROM sync_outbox"), 1);
  EXPECT_EQ(query_text(inspector(), "SELECT payload_json || status || attempts || created_at || "
                                    "last_attempt_at || last_error_code FROM sync_outbox"),
            before);
  auto listed = list_outbox(db());
  ASSERT_TRUE(listed) << listed.error();
  EXPECT_EQ(listed->front().payload.text(), R"({"first":true})");
}

TEST_F(OutboxStore, ClearingRemovesAnAcceptedChangeAndAnUnknownIdIsFine) {
  enqueue("op-1");
  enqueue("op-2");
  EXPECT_TRUE(clear_synchronized_operation(db(), "op-1"));
  // Removing nothing counts as success, so clearing the same change twice does no harm.
  EXPECT_TRUE(clear_synchronized_operation(db(), "no-such-operation"));
  auto listed = list_outbox(db());
  ASSERT_TRUE(listed) << listed.error();
  EXPECT_EQ(ids_of(*listed), std::vector<std::string>{"op-2"});
}

TEST_F(OutboxStore, AChangeWithAConflictRowCannotBeCleared) {
  enqueue("op-1");
  ASSERT_TRUE(record_conflict(db(), "op-1", "REFUSED", "No."));

  // The refusal must leave both tables alone: the counts below show that the change and the
  // conflict about it are still there.
  auto cleared = clear_synchronized_operation(db(), "op-1");
  ASSERT_FALSE(cleared);
  EXPECT_EQ(cleared.error(), "The synchronized operation could not be cleared.");
  EXPECT_EQ(query_int(inspector(), "SELECT COUNT(*) FROM sync_outbox"), 1);
  EXPECT_EQ(query_int(inspector(), "SELECT COUNT(*) FROM sync_conflicts"), 1);
}

TEST_F(OutboxStore, APayloadCopiedIntoAnotherRowFailsTheWholeListAndStaysStored) {
  enqueue("op-1", nlohmann::json{{"n", 1}});
  enqueue("op-2", nlohmann::json{{"n", 2}});
  // op-2 now holds an intact envelope that was sealed under op-1's context. Opening it under its
  // own id fails, and that one row fails the whole list although op-1 still opens.
  testing::exec(inspector(), "UPDATE sync_outbox SET payload_json = (SELECT payload_json FROM sync_outbox "
                             "WHERE operation_id = 'op-1') WHERE operation_id = 'op-2'");

  auto listed = list_outbox(db());
  ASSERT_FALSE(listed);
  EXPECT_EQ(listed.error(), kIntegrityFailed);
  EXPECT_EQ(query_int(inspector(), "SELECT COUNT(*) FROM sync_outbox"), 2);
}

TEST_F(OutboxStore, StatusesAreListedAsStored) {
  enqueue("op-1");
  // Raw SQL sets the status here. The row is neither filtered out nor translated, so callers can
  // meet statuses other than PENDING.
  testing::exec(inspector(), "UPDATE sync_outbox SET status = 'SYNCING'");
  auto listed = list_outbox(db());
  ASSERT_TRUE(listed) << listed.error();
  EXPECT_EQ(listed->front().status, "SYNCING");
}

// Rows whose columns cannot be read as the list needs them.
TEST_F(OutboxStore, AnUnreadableRowFailsTheListAsInvalid) {
  // The first three leave a value of the wrong kind: text where a number is needed, and blobs,
  // which SQLite does not convert to suit a column. The last is stored as text, but its byte 0xFF
  // is not valid UTF-8.
  const std::string_view breaks[] = {
      "UPDATE sync_outbox SET attempts = 'many'",
      "UPDATE sync_outbox SET last_error_code = X'00'",
      "UPDATE sync_outbox SET aggregate_id = X'C328'",
      "UPDATE sync_outbox SET created_at = CAST(X'FF' AS TEXT)",
  };
  enqueue("op-1");
  for (std::string_view sql : breaks) {
    SCOPED_TRACE(std::string(sql));
    testing::exec(inspector(), sql);
    auto listed = list_outbox(db());
    ASSERT_FALSE(listed);
    EXPECT_EQ(listed.error(), "A pending operation is invalid.");
    // The damaged row has to go first. Queueing a known id leaves the stored row as it was, so
    // without the delete the old damage would carry over and the next case would fail for the
    // wrong reason.
    testing::exec(inspector(), "DELETE FROM sync_outbox");
    enqueue("op-1");
  }
}

TEST_F(OutboxStore, APayloadThatCannotBeSealedIsRefusedBeforeAnythingIsWritten) {
  // A json value accepts these bytes when it is built. They only cause an error when the value is
  // turned into text, which happens before the insert.
  const nlohmann::json bad = {{"note", std::string("\xFF")}};
  const NewOutboxOperation operation{"op-1", "prop-1", "user-1", "POS_ORDER", "a", "POS_ORDER_CREATE", bad};
  auto queued = enqueue_operation(db(), operation);
  ASSERT_FALSE(queued);
  EXPECT_EQ(queued.error(), "The protected local payload could not be encoded.");
  EXPECT_EQ(query_int(inspector(), "SELECT COUNT(*) FROM sync_outbox"), 0);
}

}  // namespace
}  // namespace korvane::database
