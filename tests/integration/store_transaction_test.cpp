// How store operations end: a COMMIT that fails, an exception under the store
// lock, a poisoned store, and another process holding the file's write lock.
#include <cstdlib>
#include <fstream>
#include <functional>
#include <stdexcept>

#include <unistd.h>

#include "database/conflict_store.h"
#include "database/desktop_status.h"
#include "database/device_link.h"
#include "database/outbox_queue.h"
#include "database/session_profile_store.h"
#include "database/snapshot_cache.h"
#include "store_fixture.h"

namespace korvane::database {
namespace {

using testing::kStoreUnavailable;
using testing::query_int;
using testing::query_text;

// A table whose deferred foreign key is only checked at COMMIT: a trigger that
// writes a dangling row into it makes the COMMIT of an otherwise sound
// transaction fail, and SQLite then leaves that transaction open.
constexpr std::string_view kCommitBlocker =
    "CREATE TABLE commit_blocker (operation_id TEXT REFERENCES sync_outbox(operation_id) "
    "DEFERRABLE INITIALLY DEFERRED)";

// One operation whose COMMIT is made to fail. The trigger is installed after the set-up, act runs
// the operation, and message is the exact error it must answer.
struct CommitFailureCase {
  std::string_view name;
  bool conflict_first;  // the change is already a conflict before the trigger exists
  std::string_view trigger;
  std::function<std::expected<void, std::string>(Database&)> act;
  std::string_view message;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter. Without it, a
// failure would show the raw bytes of the struct.
void PrintTo(const CommitFailureCase& c, std::ostream* out) { *out << c.name; }

class CommitFailure : public testing::StoreTest, public ::testing::WithParamInterface<CommitFailureCase> {};

TEST_P(CommitFailure, RollsBackSoALaterWriteIsReallySaved) {
  const CommitFailureCase& c = GetParam();
  enqueue("op-1");
  // Retry and discard need a conflict to work on, while the record case makes its own. It must be
  // recorded before the trigger exists, because recording updates sync_outbox and would fail the
  // same way.
  if (c.conflict_first) {
    ASSERT_TRUE(record_conflict(db(), "op-1", "REFUSED", "No."));
  }
  // Read after the set-up and before the attempt, so these are the values a complete rollback has
  // to bring back.
  const auto outbox_before = query_text(inspector(), "SELECT status || attempts FROM sync_outbox");
  const auto conflicts_before = query_int(inspector(), "SELECT COUNT(*) FROM sync_conflicts");
  testing::exec(inspector(), kCommitBlocker);
  // The triggers fire on an update of sync_outbox or a delete from sync_conflicts. Queueing
  // op-later further down only inserts, so it does not set them off and can succeed.
  testing::exec(inspector(), c.trigger);

  auto result = c.act(db());
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), c.message);
  // Non-zero means that no transaction is open. If the failed one were still open, the next write
  // would join it, report success, and vanish at the restart.
  EXPECT_NE(sqlite3_get_autocommit(db().connection.get()), 0) << "left inside the failed transaction";

  // A write in autocommit mode after the failure, then a restart: it must
  // have reached the file, and the failed transaction must not have.
  enqueue("op-later");
  reopen();
  auto listed = list_outbox(db());
  ASSERT_TRUE(listed) << listed.error();
  ASSERT_EQ(listed->size(), 2u);
  // op-later comes last even if both changes carry the same millisecond, because insertion order
  // breaks the tie.
  EXPECT_EQ(listed->back().operation_id, "op-later");
  // Reads through a connection made after the restart, so it sees what was really stored and
  // nothing left over from the failed attempt.
  testing::TestConnection after = testing::connect(file());
  EXPECT_EQ(query_text(after.get(), "SELECT status || attempts FROM sync_outbox WHERE operation_id = 'op-1'"),
            outbox_before);
  EXPECT_EQ(query_int(after.get(), "SELECT COUNT(*) FROM sync_conflicts"), conflicts_before);
  // The dangling row was written in the same transaction, so it must be gone along with the
  // operation's own changes.
  EXPECT_EQ(query_int(after.get(), "SELECT COUNT(*) FROM commit_blocker"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    StoreTransactions, CommitFailure,
    ::testing::Values(
        CommitFailureCase{"RecordConflict", false,
                          "CREATE TRIGGER block AFTER UPDATE ON sync_outbox BEGIN "
                          "INSERT INTO commit_blocker VALUES ('no-such-operation'); END",
                          [](Database& db) { return record_conflict(db, "op-1", "REFUSED", "No."); },
                          "The conflict update could not be committed."},
        CommitFailureCase{"Retry", true,
                          "CREATE TRIGGER block AFTER UPDATE ON sync_outbox BEGIN "
                          "INSERT INTO commit_blocker VALUES ('no-such-operation'); END",
                          [](Database& db) { return retry_conflicted_operation(db, "op-1"); },
                          "The retry could not be committed."},
        CommitFailureCase{"Discard", true,
                          "CREATE TRIGGER block AFTER DELETE ON sync_conflicts BEGIN "
                          "INSERT INTO commit_blocker VALUES ('no-such-operation'); END",
                          [](Database& db) { return discard_conflicted_operation(db, "op-1"); },
                          "The conflict resolution could not be committed."}),
    [](const auto& info) { return std::string(info.param.name); });

// Every store operation, each answering its error text (or none on success).
std::vector<std::pair<std::string_view, std::function<std::optional<std::string>(Database&)>>> all_operations() {
  // Generic because the operations answer different value types. It drops the value and copies the
  // error text out, so nothing refers to the temporary result afterwards.
  auto error_of = [](const auto& result) -> std::optional<std::string> {
    if (result) return std::nullopt;
    return result.error();
  };
  // Static because the lambdas are called after this function has returned. A [=] capture does not
  // copy a static variable, so they all use this one object, and it lives long enough.
  static const nlohmann::json payload = {{"n", 1}};
  // The tests run these in order on one store, so earlier entries change what later ones find: the
  // profile is saved, then loaded, then cleared. The names only label failures.
  return {
      {"read_device_id", [=](Database& db) { return error_of(read_device_id(db)); }},
      {"read_linked_property_id", [=](Database& db) { return error_of(read_linked_property_id(db)); }},
      {"link_device_to_property", [=](Database& db) { return error_of(link_device_to_property(db, "p")); }},
      {"read_desktop_status", [=](Database& db) { return error_of(read_desktop_status(db)); }},
      {"save_session_profile",
       [=](Database& db) { return error_of(save_session_profile(db, database::LocalSessionProfile{})); }},
      {"load_session_profile", [=](Database& db) { return error_of(load_session_profile(db)); }},
      {"clear_session_profile", [=](Database& db) { return error_of(clear_session_profile(db)); }},
      {"save_snapshot", [=](Database& db) { return error_of(save_snapshot(db, "p", "T", "I", payload)); }},
      {"load_snapshot", [=](Database& db) { return error_of(load_snapshot(db, "p", "T", "I")); }},
      {"enqueue_operation",
       [=](Database& db) {
         return error_of(enqueue_operation(db, NewOutboxOperation{"op-9", "p", "u", "A", "a", "O", payload}));
       }},
      {"list_outbox", [=](Database& db) { return error_of(list_outbox(db)); }},
      {"clear_synchronized_operation",
       [=](Database& db) { return error_of(clear_synchronized_operation(db, "op-1")); }},
      {"record_conflict", [=](Database& db) { return error_of(record_conflict(db, "op-1", "C", "m")); }},
      {"retry_conflicted_operation",
       [=](Database& db) { return error_of(retry_conflicted_operation(db, "op-1")); }},
      {"discard_conflicted_operation",
       [=](Database& db) { return error_of(discard_conflicted_operation(db, "op-1")); }},
      {"record_sync_success", [=](Database& db) { return error_of(record_sync_success(db)); }},
  };
}

class PoisonedStore : public testing::StoreTest {
 protected:
  // An operation left by an exception while it holds the lock, in the middle
  // of its own transaction.
  void throw_inside_a_transaction() {
    // The result type is written out because the body has no return statement and would otherwise
    // be taken as void.
    auto body = [](sqlite3* connection) -> std::expected<void, std::string> {
      // Nothing commits this transaction. When the exception leaves the body, unwinding destroys
      // the object, and the tests then expect the connection to be back in autocommit mode.
      ImmediateTransaction transaction(connection);
      EXPECT_TRUE(transaction.begun());
      // A visible mark of half-done work: the rollback has to turn it back into NULL.
      EXPECT_TRUE(run_statement(connection, "UPDATE sync_state SET last_error_code = 'HALF-DONE' WHERE id = 1"));
      throw std::runtime_error("left abnormally");
    };
    // The exception must come out of with_store to its caller and not be turned into an error
    // message.
    EXPECT_THROW((void)with_store(db(), body), std::runtime_error);
  }
};

TEST_F(PoisonedStore, AnExceptionUnderTheLockRollsBackAndPoisonsEveryLaterOperation) {
  enqueue("op-1");
  throw_inside_a_transaction();

  EXPECT_NE(sqlite3_get_autocommit(db().connection.get()), 0);
  EXPECT_EQ(query_int(inspector(), "SELECT last_error_code IS NULL FROM sync_state"), 1);

  // Created after the set-up and the throw, so it counts only the statements that the refused
  // operations send on the store's own connection.
  testing::StatementCounter statements(db().connection.get());
  for (const auto& [name, operation] : all_operations()) {
    // Reads are refused as well as writes, all with the same text. The zero count below shows that
    // each one gave up before it ran any SQL.
    EXPECT_EQ(operation(db()), kStoreUnavailable) << name;
  }
  EXPECT_EQ(statements.count(), 0);
  EXPECT_EQ(query_int(inspector(), "SELECT COUNT(*) FROM sync_outbox"), 1);
}

TEST_F(PoisonedStore, ARestartOpensThePoisonedStoreNormally) {
  enqueue("op-1");
  throw_inside_a_transaction();
  // The poisoned state belongs to the open store object and not to the file, so opening the file
  // again clears it, and op-1 is still queued.
  reopen();
  auto listed = list_outbox(db());
  ASSERT_TRUE(listed) << listed.error();
  EXPECT_EQ(listed->size(), 1u);
}

TEST_F(PoisonedStore, FailuresReturnedAsMessagesDoNotPoisonTheStore) {
  enqueue("op-1");
  enqueue("op-2");
  ASSERT_TRUE(record_conflict(db(), "op-2", "REFUSED", "No."));
  ASSERT_TRUE(link_device_to_property(db(), "hotel-A"));

  // Five different refusals in a row: a device already linked elsewhere, a change with no conflict
  // to discard, a change whose conflict blocks clearing, a value that is not UTF-8, and a payload
  // with the right prefix that does not open.
  EXPECT_FALSE(link_device_to_property(db(), "hotel-B"));
  EXPECT_FALSE(discard_conflicted_operation(db(), "op-1"));
  EXPECT_FALSE(clear_synchronized_operation(db(), "op-2"));
  EXPECT_FALSE(save_snapshot(db(), "p", "T", "I", nlohmann::json(std::string("\xFF"))));
  testing::exec(inspector(), "UPDATE sync_outbox SET payload_json = '\"enc:v1:AAAA\"' WHERE operation_id = 'op-1'");
  EXPECT_FALSE(list_outbox(db()));

  for (const auto& [name, operation] : all_operations()) {
    // Success is not required here. list_outbox, for one, still meets op-1's damaged payload, so
    // it is enough that no operation answers with the message of a poisoned store.
    EXPECT_NE(operation(db()), kStoreUnavailable) << name;
  }
}

// Another program holding the file's write lock: BEGIN IMMEDIATE waits out
// the busy timeout, then the operation fails with its own message and the
// store stays usable.
std::optional<std::filesystem::path> find_program(std::string_view name) {
  const char* path = std::getenv("PATH");
  std::string_view rest = path != nullptr ? path : "/usr/bin:/bin";
  // Takes one folder per round. With /usr/bin:/bin the colon is at 8, so /usr/bin is tried first
  // and rest becomes /bin. No colon is left then, so /bin is tried and rest becomes empty, which
  // ends the loop.
  while (!rest.empty()) {
    const auto colon = rest.find(':');
    const std::filesystem::path candidate = std::filesystem::path(rest.substr(0, colon)) / name;
    // The first folder with a file this user may execute wins, which is also how a shell searches.
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
  }
  return std::nullopt;
}

class OtherProcess : public testing::StoreTest {};

TEST_F(OtherProcess, HoldingTheWriteLockMakesBeginImmediateFailWithItsMessage) {
  const auto sqlite3_cli = find_program("sqlite3");
  if (!sqlite3_cli) GTEST_SKIP() << "the sqlite3 command-line program is not installed";
  enqueue("op-1");

  // Two marker files carry the signals between the processes: the child creates held, and the test
  // creates release.
  const auto held = folder_.path() / "held";
  const auto release = folder_.path() / "release";
  // Takes the write lock, says so, and keeps it until told to let go (at most
  // a minute, so a failed test leaves nothing running for long).
  const std::string hold = ".shell touch '" + held.string() + "'; i=0; while [ ! -e '" + release.string() +
                           "' ] && [ $i -lt 1200 ]; do sleep 0.05; i=$((i+1)); done";
  // The program runs its arguments in order, so held can only appear once BEGIN IMMEDIATE has
  // taken the lock. The wait is 1200 rounds of 0.05 seconds, and COMMIT follows it.
  testing::ChildProcess holder(*sqlite3_cli, {file().string(), "BEGIN IMMEDIATE;", hold, "COMMIT;"}, {});
  ASSERT_TRUE(holder.started());
  ASSERT_TRUE(testing::eventually([&] { return std::filesystem::exists(held); }, std::chrono::seconds(20)))
      << holder.standard_error();

  auto blocked = record_conflict(db(), "op-1", "REFUSED", "No.");
  // Done before any check on the result, so a failed assertion does not leave the child waiting
  // out its minute. The child only tests that the file exists, so its content does not matter.
  std::ofstream(release).put('\n');
  ASSERT_FALSE(blocked);
  EXPECT_EQ(blocked.error(), "The conflict update could not begin.");
  // Waiting for the exit also makes sure that the lock is free before the second attempt below.
  EXPECT_EQ(holder.wait_for_exit(std::chrono::seconds(30)), 0) << holder.standard_error();

  EXPECT_NE(sqlite3_get_autocommit(db().connection.get()), 0);
  EXPECT_EQ(query_text(inspector(), "SELECT status FROM sync_outbox"), "PENDING");
  // The same call now succeeds on the same open store, so the timeout neither poisoned it nor left
  // a transaction open.
  ASSERT_TRUE(record_conflict(db(), "op-1", "REFUSED", "No."));
  EXPECT_EQ(query_text(inspector(), "SELECT status FROM sync_outbox"), "CONFLICT");
}

}  // namespace
}  // namespace korvane::database
