// Conflicts: recording, retry and discard, against a real store file.
#include "common/uuid.h"
#include "crypto/payload_context.h"
#include "crypto/protected_value.h"
#include "database/conflict_store.h"
#include "database/desktop_status.h"
#include "database/outbox_queue.h"
#include "store_fixture.h"

namespace korvane::database {
namespace {

using testing::query_int;
using testing::query_text;

// Drives the conflict functions through the store's own connection and checks their effect through
// list_outbox and through raw SQL on the fixture's inspector, a second connection that sees only
// committed changes. Two tables have to move together: the outbox row carries status, attempts and
// last code, while the conflict row holds the sealed payload and the sealed answer. Tests first
// queue a change, since recording acts on a queued operation, then record, retry, clear or discard
// it. States the functions do not produce here, such as a pending change with a conflict row, are
// made by writing through the inspector.
constexpr std::string_view kDiscardRefused = "Only a conflicted local change can be discarded.";

// Everything of both tables, to show that a refused call changed nothing.
std::string whole_store(sqlite3* db) {
  // In SQL, joining text with NULL gives NULL, and group_concat skips NULL values. Without IFNULL
  // a change that was not yet attempted would drop out of the snapshot, and a store without
  // conflicts would turn the whole text into NULL.
  return query_text(db, "SELECT (SELECT group_concat(operation_id || status || attempts || created_at || "
                        "IFNULL(last_attempt_at, '-') || IFNULL(last_error_code, '-') || payload_json, ';') "
                        "FROM sync_outbox) || '#' || IFNULL((SELECT group_concat(id || operation_id || "
                        "conflict_code || created_at, ';') FROM sync_conflicts), '')")
      .value_or("<none>");
}

// GoogleTest builds a new fixture object for each test, so folder, vault and store file are not
// shared and no row carries over.
class ConflictStore : public testing::StoreTest {};

TEST_F(ConflictStore, RecordingTwiceKeepsOneRowWithANewIdAndCountsTwoAttempts) {
  enqueue("op-1");
  ASSERT_TRUE(record_conflict(db(), "op-1", "FIRST", "First refusal."));
  // Read before the second recording, because that call replaces the row and this id can then no
  // longer be found.
  const auto first_id = query_text(inspector(), "SELECT id FROM sync_conflicts");
  ASSERT_TRUE(record_conflict(db(), "op-1", "SECOND", "Second refusal."));

  // One row with another id and the second code means the later refusal replaced the earlier one;
  // it was neither added beside it nor ignored.
  EXPECT_EQ(query_int(inspector(), "SELECT COUNT(*) FROM sync_conflicts"), 1);
  const auto second_id = query_text(inspector(), "SELECT id FROM sync_conflicts");
  // Both optionals must hold a value before the lines below dereference them.
  ASSERT_TRUE(first_id && second_id);
  EXPECT_NE(*first_id, *second_id);
  EXPECT_TRUE(common::is_uuid(*second_id));
  EXPECT_EQ(query_text(inspector(), "SELECT conflict_code || '|' || property_id FROM sync_conflicts"),
            "SECOND|prop-1");

  auto listed = list_outbox(db());
  ASSERT_TRUE(listed) << listed.error();
  EXPECT_EQ(listed->front().status, "CONFLICT");
  // A recording counts as an attempt even when the row is already in conflict: 0, then 1, then 2.
  EXPECT_EQ(listed->front().attempts, 2);
  EXPECT_EQ(listed->front().last_error_code, "SECOND");
}

TEST_F(ConflictStore, TheConflictKeepsTheLocalSealedTextAndASealedAnswer) {
  const nlohmann::json payload = {{"order", {{"total", 9.5}}}};
  enqueue("op-1", payload);
  ASSERT_TRUE(record_conflict(db(), "op-1", "REFUSED", "The cloud refused the order."));

  // The stored texts are compared before either is opened, so the conflict must hold the outbox
  // row's own sealed text, not merely a payload that opens to the same value.
  EXPECT_EQ(query_text(inspector(), "SELECT local_payload_json FROM sync_conflicts"),
            query_text(inspector(), "SELECT payload_json FROM sync_outbox"));
  // The copied text still opens with the context of its operation, so moving it into the conflict
  // table needs no new sealing.
  auto local = crypto::unprotect_value(db().key, *query_text(inspector(), "SELECT local_payload_json FROM sync_conflicts"),
                                       crypto::operation_context("op-1"));
  ASSERT_TRUE(local) << local.error();
  EXPECT_EQ(*local, payload);

  // The answer is sealed under a context of its own, built from the same operation id, and the
  // plain message is wrapped in an object under "message".
  auto answer = crypto::unprotect_value(db().key,
                                        *query_text(inspector(), "SELECT server_payload_json FROM sync_conflicts"),
                                        crypto::conflict_server_context("op-1"));
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(*answer, (nlohmann::json{{"message", "The cloud refused the order."}}));
  // Each table holds one row here, so the join without a condition gives one row and a single 1
  // confirms both the attempt time and the open conflict.
  EXPECT_EQ(query_int(inspector(), "SELECT last_attempt_at IS NOT NULL AND resolved_at IS NULL "
                                   "FROM sync_outbox, sync_conflicts"),
            1);
}

TEST_F(ConflictStore, RecordingForAnUnknownIdWritesNothing) {
  // An unknown id counts as success without effect, so a caller cannot tell from the result that
  // nothing was recorded.
  EXPECT_TRUE(record_conflict(db(), "no-such-operation", "X", "m"));
  EXPECT_EQ(query_int(inspector(), "SELECT COUNT(*) FROM sync_conflicts"), 0);
}

TEST_F(ConflictStore, RetryRequeuesAtTheOldPlaceWithItsAttemptsAndNoCode) {
  // Two changes are needed to see the place in the queue: with a renewed creation time, op-1 could
  // end up behind op-2.
  enqueue("op-1");
  enqueue("op-2");
  ASSERT_TRUE(record_conflict(db(), "op-1", "REFUSED", "No."));
  ASSERT_TRUE(record_conflict(db(), "op-1", "REFUSED", "No."));
  // Taken after both recordings, which set the attempt time, and before the retry, which must
  // leave both times alone.
  const auto kept = query_text(inspector(), "SELECT created_at || '|' || last_attempt_at FROM sync_outbox "
                                            "WHERE operation_id = 'op-1'");

  ASSERT_TRUE(retry_conflicted_operation(db(), "op-1"));

  auto listed = list_outbox(db());
  ASSERT_TRUE(listed) << listed.error();
  ASSERT_EQ(listed->size(), 2u);
  const OutboxOperation& row = listed->front();
  EXPECT_EQ(row.operation_id, "op-1");
  EXPECT_EQ(row.status, "PENDING");
  EXPECT_EQ(row.attempts, 2);
  EXPECT_FALSE(row.last_error_code);
  EXPECT_EQ(query_text(inspector(), "SELECT created_at || '|' || last_attempt_at FROM sync_outbox "
                                    "WHERE operation_id = 'op-1'"),
            kept);
  EXPECT_EQ(query_int(inspector(), "SELECT COUNT(*) FROM sync_conflicts"), 0);
}

TEST_F(ConflictStore, RetryOfAPendingChangeKeepsItsCodeButDropsAnyConflictRow) {
  enqueue("op-1");
  ASSERT_TRUE(record_conflict(db(), "op-1", "REFUSED", "No."));
  // This leaves the code REFUSED on the outbox row, so the test can tell a retry that clears it
  // from one that does not.
  testing::exec(inspector(), "UPDATE sync_outbox SET status = 'PENDING'");  // a stray conflict row

  ASSERT_TRUE(retry_conflicted_operation(db(), "op-1"));
  EXPECT_TRUE(retry_conflicted_operation(db(), "no-such-operation"));
  // The code is cleared only together with the step from CONFLICT to PENDING; the conflict row is
  // deleted whatever the status.
  EXPECT_EQ(query_text(inspector(), "SELECT last_error_code FROM sync_outbox"), "REFUSED");
  EXPECT_EQ(query_int(inspector(), "SELECT COUNT(*) FROM sync_conflicts"), 0);
}

// Sends without a readable answer count against a waiting change until the
// limit turns it into a conflict; a readable answer or a retry starts the
// count afresh, and a change that no longer waits is not counted.
TEST_F(ConflictStore, UnansweredSendsCountUpToTheLimitAndARetryStartsAfresh) {
  enqueue("op-1");
  // The limit is 3 for each call. value() throws on an error, which GoogleTest reports as a
  // failure of this test.
  const auto send = [&] { return record_unconfirmed_send(db(), "op-1", "GATEWAY", "Not confirmed.", 3).value(); };
  // Reads the list anew at each use and returns a copy, so the result outlives the temporary list.
  // front() is op-1 while it is the only change.
  const auto row = [&] { return list_outbox(db()).value().front(); };
  EXPECT_EQ(send(), UnconfirmedSend::StillQueued);
  EXPECT_EQ(send(), UnconfirmedSend::StillQueued);
  EXPECT_EQ(row().status, "PENDING");
  EXPECT_EQ(row().attempts, 2);
  EXPECT_EQ(row().last_error_code, "GATEWAY");
  EXPECT_TRUE(query_text(inspector(), "SELECT last_attempt_at FROM sync_outbox"));
  EXPECT_EQ(query_int(inspector(), "SELECT COUNT(*) FROM sync_conflicts"), 0);

  EXPECT_EQ(send(), UnconfirmedSend::BecameConflict);
  EXPECT_EQ(row().status, "CONFLICT");
  EXPECT_EQ(row().attempts, 3);
  EXPECT_EQ(query_text(inspector(), "SELECT conflict_code FROM sync_conflicts"), "GATEWAY");
  auto answer = crypto::unprotect_value(db().key, *query_text(inspector(), "SELECT server_payload_json FROM sync_conflicts"),
                                        crypto::conflict_server_context("op-1"));
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(*answer, (nlohmann::json{{"message", "Not confirmed."}}));
  // The change is in conflict now, so this send is not counted and attempts stays at 3.
  EXPECT_EQ(send(), UnconfirmedSend::NotPending);
  EXPECT_EQ(row().attempts, 3);

  ASSERT_TRUE(retry_conflicted_operation(db(), "op-1"));
  EXPECT_EQ(send(), UnconfirmedSend::StillQueued);
  EXPECT_EQ(send(), UnconfirmedSend::StillQueued);
  // A refusal is a readable answer: after its retry the count starts again.
  ASSERT_TRUE(record_conflict(db(), "op-1", "REFUSED", "No."));
  ASSERT_TRUE(retry_conflicted_operation(db(), "op-1"));
  // Two sends were counted before the refusal. Had that count survived, this send would be the
  // third and would already become a conflict.
  EXPECT_EQ(send(), UnconfirmedSend::StillQueued);
  EXPECT_EQ(send(), UnconfirmedSend::StillQueued);
  EXPECT_EQ(send(), UnconfirmedSend::BecameConflict);
  // Retries reset the count of unanswered sends but not attempts: 3 in the first run, 2 after the
  // retry, 1 for the refusal and 3 in the last run make 9.
  EXPECT_EQ(row().attempts, 9);

  EXPECT_EQ(record_unconfirmed_send(db(), "no-such-operation", "GATEWAY", "x", 3), UnconfirmedSend::NotPending);
  // The count goes with its change.
  enqueue("op-2");
  EXPECT_EQ(record_unconfirmed_send(db(), "op-2", "GATEWAY", "x", 3), UnconfirmedSend::StillQueued);
  ASSERT_TRUE(clear_synchronized_operation(db(), "op-2"));
  ASSERT_TRUE(discard_conflicted_operation(db(), "op-1"));
  EXPECT_EQ(query_int(inspector(), "SELECT COUNT(*) FROM sync_unconfirmed_runs"), 0);
}

TEST_F(ConflictStore, DiscardRefusesAnythingButAConflictedChangeAndChangesNothing) {
  enqueue("op-pending");
  enqueue("op-conflict");
  ASSERT_TRUE(record_conflict(db(), "op-conflict", "REFUSED", "No."));
  // A pending change that still has a conflict row: the refusal must bring
  // that row back too.
  enqueue("op-stray");
  ASSERT_TRUE(record_conflict(db(), "op-stray", "REFUSED", "No."));
  testing::exec(inspector(), "UPDATE sync_outbox SET status = 'PENDING' WHERE operation_id = 'op-stray'");
  // Taken once, after all arranging, so each refusal below is compared with the same starting
  // state.
  const std::string before = whole_store(inspector());

  // The three ids stand for a pending change without a conflict row, one with a stray row, and no
  // change at all; the caller gets the same message for each.
  for (std::string_view id : {"op-pending", "op-stray", "no-such-operation"}) {
    SCOPED_TRACE(std::string(id));
    auto discarded = discard_conflicted_operation(db(), id);
    ASSERT_FALSE(discarded);
    EXPECT_EQ(discarded.error(), kDiscardRefused);
    EXPECT_EQ(whole_store(inspector()), before);
  }
}

TEST_F(ConflictStore, DiscardRemovesTheChangeFromTheListAndTheCount) {
  enqueue("op-1");
  enqueue("op-2");
  ASSERT_TRUE(record_conflict(db(), "op-1", "REFUSED", "No."));

  ASSERT_TRUE(discard_conflicted_operation(db(), "op-1"));

  auto listed = list_outbox(db());
  ASSERT_TRUE(listed) << listed.error();
  ASSERT_EQ(listed->size(), 1u);
  EXPECT_EQ(listed->front().operation_id, "op-2");
  auto status = read_desktop_status(db());
  ASSERT_TRUE(status) << status.error();
  // The conflict row goes with its change, so conflicts falls from 1 to 0, while op-2 still waits
  // and keeps the pending count at 1.
  EXPECT_EQ(status->conflicts, 0);
  EXPECT_EQ(status->pending_operations, 1);
}

}  // namespace
}  // namespace korvane::database
