/*
 * Exercises the step that takes a local store from version 2 to version 3, sealing its plain
 * payloads under a data-protection key. Each test starts from a version 2 store on disk, usually
 * filled with kLegacyRows, runs migrate_protected_storage on an open connection and then reads the
 * tables back with plain SQL. Sealed columns are opened with the same key and the context that
 * belongs to their row, so a value sealed under the wrong context is caught. The failure tests
 * check the exact sentence returned, and those for damaged rows or an existing column also check
 * that the store is still at version 2 with plain data.
 */
#include "database/protected_storage_migration.h"

#include <gtest/gtest.h>

#include <string>

#include "support/child_process.h"
#include "common/json_reader.h"
#include "crypto/payload_context.h"
#include "database/local_session_profile.h"
#include "crypto/protected_value.h"
#include "support/legacy_store_fixture.h"

namespace korvane::database {
namespace {

using testing::connect;
using testing::exec;
using testing::query_int;
using testing::query_text;

constexpr std::string_view kDevice = "0b7e4c1a-2d3f-4a5b-8c6d-7e8f9a0b1c2d";

// A fixed key, with byte 0 as 0xA0, byte 1 as 0xA1 and so on, so that the migration and the checks
// that open its results agree without sharing state.
crypto::DataProtectionKey test_key() {
  crypto::DataProtectionKey key;
  for (std::size_t i = 0; i < key.bytes.size(); ++i) key.bytes[i] = static_cast<unsigned char>(0xA0 + i);
  return key;
}

// Plain rows of every kind an older build kept: a profile, snapshots, queued
// operations and their conflicts (one with a server answer, one without).
constexpr std::string_view kLegacyRows = R"sql(
INSERT INTO desktop_session_profile (id, user_id, email, first_name, last_name, property_id, property_name,
  currency, timezone, roles_json, permissions_json, last_validated_at)
VALUES (1, 'user-1', 'ana@hotel.test', 'Ana', 'Silva', 'prop-1', 'Hotel Aurora', 'EUR', 'Europe/Lisbon',
  '[ "CASHIER", "BARTENDER" ]', '["pos.create_order","stays.check_in"]', '1700000000');
INSERT INTO local_snapshots VALUES ('prop-1', 'OPERATIONAL_AREA', 'front-desk', 3,
  '{ "rooms": [ {"number": "101", "rate": 2.0} ], "guest": "Guest Secret-Name" }', '2024-01-01', '2024-01-02');
INSERT INTO local_snapshots VALUES ('prop-1', 'POS_BOOTSTRAP', 'RESTAURANT', 0, '42', '2024-01-01', '2024-01-02');
INSERT INTO sync_outbox (operation_id, property_id, user_id, aggregate_type, aggregate_id, operation_type,
  payload_json, created_at) VALUES
  ('op-1', 'prop-1', 'user-1', 'POS_ORDER', 'agg-1', 'POS_ORDER_CREATE', '{"outlet":"BAR","order":{"lines":[]}}', '2024-01-03'),
  ('op-2', 'prop-1', 'user-1', 'RESERVATION', 'agg-2', 'RESERVATION_CREATE', '"enc:v1:AAAA"', '2024-01-04'),
  ('op-3', 'prop-1', 'user-1', 'STOCK', 'agg-3', 'STOCK_MOVE', 'null', '2024-01-05');
INSERT INTO sync_conflicts (id, operation_id, property_id, conflict_code, local_payload_json,
  server_payload_json, created_at) VALUES
  ('c-1', 'op-1', 'prop-1', 'CONFLICT', '{"outlet":"BAR","order":{"lines":[]}}', '{"code":"X","message":"No."}', '2024-01-06'),
  ('c-2', 'op-2', 'prop-1', 'CONFLICT', '"enc:v1:AAAA"', NULL, '2024-01-07');
)sql";

class ProtectedStorageMigration : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::create_version2_store(file(), kDevice);
    db_ = connect(file());
    // SQLite sets foreign-key enforcement per connection and ignores a change made inside a
    // transaction, so it is switched on here, before the migration starts its own.
    exec(db(), "PRAGMA foreign_keys = ON");
  }

  [[nodiscard]] std::filesystem::path file() const { return folder_.path() / "store.sqlite3"; }
  [[nodiscard]] sqlite3* db() const { return db_.get(); }

  // Reads one sealed column and opens it under the given context. A failure at either step is
  // recorded by EXPECT_TRUE and a JSON null is returned, so the test goes on. A caller that
  // expects null still fails in that case, because of the recorded expectation.
  nlohmann::json opened(std::string_view sql, std::string_view context) {
    const auto column = query_text(db(), sql);
    EXPECT_TRUE(column) << sql;
    auto value = crypto::unprotect_value(test_key(), column.value_or(""), context);
    EXPECT_TRUE(value) << (value ? "" : value.error()) << "\n" << sql;
    return value.value_or(nlohmann::json());
  }

  // Asks the live schema instead of selecting the column, so an absent column gives a count of 0
  // and not an SQL error.
  [[nodiscard]] bool has_protected_column() const {
    return query_int(db(), "SELECT COUNT(*) FROM pragma_table_info('desktop_session_profile') "
                           "WHERE name = 'protected_profile'") == 1;
  }

  testing::TempFolder folder_;
  testing::TestConnection db_;
};

// Parses the expected text so that comparisons are made on values; key order and spacing in the
// literals do not matter.
nlohmann::json json(std::string_view text) { return common::read_json(text).value(); }

TEST_F(ProtectedStorageMigration, SealsEveryPayloadUnderItsContextAndRecordsVersion3) {
  exec(db(), kLegacyRows);
  ASSERT_TRUE(migrate_protected_storage(db(), test_key()));

  EXPECT_EQ(query_int(db(), "SELECT MAX(version) FROM local_schema_migrations"), 3);
  // The count guards against a repeated version row, which the maximum alone would not show.
  EXPECT_EQ(query_int(db(), "SELECT COUNT(*) FROM local_schema_migrations"), 3);
  // Autocommit is on only when no transaction is open, so this shows that the run ended its
  // transaction before returning.
  EXPECT_TRUE(sqlite3_get_autocommit(db()));

  // The profile: sealed whole, plain columns blanked, ids kept.
  EXPECT_EQ(query_text(db(), "SELECT email || '|' || first_name || '|' || last_name || '|' || property_name || '|' || "
                             "currency || '|' || timezone || '|' || roles_json || '|' || permissions_json || '|' || "
                             "last_validated_at || '|' || user_id || '|' || property_id FROM desktop_session_profile"),
            "||||||[]|[]|0|user-1|prop-1");
  const auto envelope = query_text(db(), "SELECT protected_profile FROM desktop_session_profile WHERE id = 1");
  ASSERT_TRUE(envelope);
  EXPECT_TRUE(envelope->starts_with("enc:v1:"));  // bare, not a JSON string
  // The profile has a fixed context, unlike the payloads, whose contexts are built from the ids of
  // their rows.
  auto profile = database::unprotect_session_profile(test_key(), *envelope, "session-profile");
  ASSERT_TRUE(profile) << profile.error();
  EXPECT_EQ(*profile, (database::LocalSessionProfile{"user-1", "ana@hotel.test", "Ana", "Silva", "prop-1",
                                                 "Hotel Aurora", "EUR", "Europe/Lisbon",
                                                 {"CASHIER", "BARTENDER"},
                                                 {"pos.create_order", "stays.check_in"},
                                                 "1700000000"}));

  // Snapshots, each under its own row's context; layout is not kept, values are.
  EXPECT_EQ(opened("SELECT payload_json FROM local_snapshots WHERE resource_id = 'front-desk'",
                   crypto::snapshot_context("prop-1", "OPERATIONAL_AREA", "front-desk")),
            json(R"({"guest":"Guest Secret-Name","rooms":[{"number":"101","rate":2.0}]})"));
  // The JSON library treats 2.0 and 2 as equal, so the comparison above would pass even if the
  // rate had become an integer. The type has to be checked separately.
  EXPECT_TRUE(opened("SELECT payload_json FROM local_snapshots WHERE resource_id = 'front-desk'",
                     crypto::snapshot_context("prop-1", "OPERATIONAL_AREA", "front-desk"))["rooms"][0]["rate"]
                  .is_number_float());
  // A payload may be a bare scalar, not just an object or array.
  EXPECT_EQ(opened("SELECT payload_json FROM local_snapshots WHERE resource_id = 'RESTAURANT'",
                   crypto::snapshot_context("prop-1", "POS_BOOTSTRAP", "RESTAURANT")),
            json("42"));

  // Outbox: a string that already looks like an envelope is sealed once more.
  EXPECT_EQ(opened("SELECT payload_json FROM sync_outbox WHERE operation_id = 'op-1'",
                   crypto::operation_context("op-1")),
            json(R"({"outlet":"BAR","order":{"lines":[]}})"));
  // This plain value happens to start with the envelope prefix. Opening it once must give the same
  // string back; a migration that skipped values by their prefix would leave it unsealed, and
  // opening it would fail.
  EXPECT_EQ(opened("SELECT payload_json FROM sync_outbox WHERE operation_id = 'op-2'",
                   crypto::operation_context("op-2")),
            json(R"("enc:v1:AAAA")"));
  EXPECT_EQ(opened("SELECT payload_json FROM sync_outbox WHERE operation_id = 'op-3'",
                   crypto::operation_context("op-3")),
            json("null"));

  // Conflicts: the local copy under the operation's context, the server
  // answer under its own; NULL stays NULL.
  EXPECT_EQ(opened("SELECT local_payload_json FROM sync_conflicts WHERE id = 'c-1'", crypto::operation_context("op-1")),
            json(R"({"outlet":"BAR","order":{"lines":[]}})"));
  // The server context is built from the operation id, op-1, and not from the conflict's own id,
  // c-1.
  EXPECT_EQ(opened("SELECT server_payload_json FROM sync_conflicts WHERE id = 'c-1'",
                   crypto::conflict_server_context("op-1")),
            json(R"({"code":"X","message":"No."})"));
  // The absence of a value here means NULL and not a lost row: the next check reads the local copy
  // from the same row.
  EXPECT_FALSE(query_text(db(), "SELECT server_payload_json FROM sync_conflicts WHERE id = 'c-2'"));
  EXPECT_EQ(opened("SELECT local_payload_json FROM sync_conflicts WHERE id = 'c-2'", crypto::operation_context("op-2")),
            json(R"("enc:v1:AAAA")"));

  // Every payload column still passes its json_valid check, and no plain
  // payload is left in any of them.
  EXPECT_EQ(query_int(db(), "SELECT COUNT(*) FROM local_snapshots WHERE json_valid(payload_json) "
                            "AND payload_json LIKE '\"enc:v1:%\"'"),
            2);
  // The pattern includes the opening and closing quotes: payload columns hold the envelope as a
  // JSON string, which is what lets them pass json_valid, whereas the profile column holds it
  // bare.
  EXPECT_EQ(query_int(db(), "SELECT COUNT(*) FROM sync_outbox WHERE json_valid(payload_json) "
                            "AND payload_json LIKE '\"enc:v1:%\"'"),
            3);
  // Conflict c-2 has no server answer, so the NULL branch is needed for both rows to be counted.
  EXPECT_EQ(query_int(db(), "SELECT COUNT(*) FROM sync_conflicts WHERE json_valid(local_payload_json) "
                            "AND local_payload_json LIKE '\"enc:v1:%\"' "
                            "AND (server_payload_json IS NULL OR server_payload_json LIKE '\"enc:v1:%\"')"),
            2);
}

// The schema change does not depend on there being data, and no profile row is made up for a store
// that has none.
TEST_F(ProtectedStorageMigration, EmptyStoreGetsTheColumnAndTheVersionRowOnly) {
  ASSERT_TRUE(migrate_protected_storage(db(), test_key()));
  EXPECT_TRUE(has_protected_column());
  EXPECT_EQ(query_int(db(), "SELECT MAX(version) FROM local_schema_migrations"), 3);
  EXPECT_EQ(query_int(db(), "SELECT COUNT(*) FROM desktop_session_profile"), 0);
}

TEST_F(ProtectedStorageMigration, StoreAtVersion3IsLeftUntouched) {
  exec(db(), kLegacyRows);
  ASSERT_TRUE(migrate_protected_storage(db(), test_key()));
  const auto sealed = query_text(db(), "SELECT payload_json FROM sync_outbox WHERE operation_id = 'op-1'");
  const auto profile = query_text(db(), "SELECT protected_profile FROM desktop_session_profile");

  // A second run must not seal anything twice, not even with another key.
  crypto::DataProtectionKey other;
  // With a different key, sealing again would change the stored text, and trying to open the old
  // envelopes would fail the call. Neither may happen once the version is 3.
  other.bytes.fill(1);
  ASSERT_TRUE(migrate_protected_storage(db(), other));
  EXPECT_EQ(query_text(db(), "SELECT payload_json FROM sync_outbox WHERE operation_id = 'op-1'"), sealed);
  EXPECT_EQ(query_text(db(), "SELECT protected_profile FROM desktop_session_profile"), profile);
  EXPECT_EQ(query_int(db(), "SELECT COUNT(*) FROM local_schema_migrations"), 3);
}

// One damaged row anywhere undoes the whole run: the store stays at version
// 2 with plain rows and without the new column, and says which row failed.
TEST_F(ProtectedStorageMigration, AnyInvalidRowRollsEverythingBackWithItsSentence) {
  struct Case {
    std::string_view damage;
    std::string_view message;
  };
  // The sentence depends on the kind of damage. In the three payload tables, a BLOB where text is
  // expected gives the sentence for the whole row, while text that the JSON reader refuses gives
  // the one for the payload. Refused text includes repeated keys, even with equal values as in the
  // two k entries, and nesting that is too deep: the printf call writes 128 opening brackets and
  // then 128 closing ones. For the profile, X'C328' is invalid UTF-8, because C3 must be followed
  // by a continuation byte and 28 is not one.
  const Case cases[] = {
      {"UPDATE desktop_session_profile SET roles_json = '[\"CASHIER\", 7]'", "The existing local roles are invalid."},
      {"UPDATE desktop_session_profile SET roles_json = '{\"a\":\"b\"}'", "The existing local roles are invalid."},
      {"UPDATE desktop_session_profile SET permissions_json = '[\"x\", null]'",
       "The existing local permissions are invalid."},
      {"UPDATE desktop_session_profile SET email = X'00'",
       "The existing desktop profile could not be prepared for protection."},
      {"UPDATE desktop_session_profile SET currency = CAST(X'C328' AS TEXT)",
       "The existing desktop profile could not be prepared for protection."},
      {"UPDATE local_snapshots SET payload_json = '{\"a\":1,\"a\":2}' WHERE resource_id = 'RESTAURANT'",
       "An existing local snapshot payload is invalid."},
      {"UPDATE local_snapshots SET resource_id = X'01' WHERE resource_id = 'RESTAURANT'",
       "An existing local snapshot is invalid."},
      {"UPDATE sync_outbox SET payload_json = printf('%.128c%.128c', '[', ']') WHERE operation_id = 'op-3'",
       "An existing pending-operation payload is invalid."},
      {"UPDATE sync_outbox SET payload_json = X'7B7D' WHERE operation_id = 'op-3'",
       "An existing pending operation is invalid."},
      {"UPDATE sync_conflicts SET local_payload_json = '{\"k\":1,\"k\":1}' WHERE id = 'c-2'",
       "An existing conflict payload is invalid."},
      {"UPDATE sync_conflicts SET server_payload_json = '{\"k\":1,\"k\":1}' WHERE id = 'c-2'",
       "An existing conflict response is invalid."},
      {"UPDATE sync_conflicts SET server_payload_json = X'7B7D' WHERE id = 'c-2'",
       "An existing sync conflict is invalid."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damage);
    // Every case gets its own folder and store, so damage from one case cannot decide the sentence
    // reported for the next.
    testing::TempFolder folder;
    const auto path = folder.path() / "store.sqlite3";
    testing::create_version2_store(path, kDevice);
    auto store = connect(path);
    exec(store.get(), kLegacyRows);
    // Damage of a kind the schema's checks would refuse today.
    exec(store.get(), "PRAGMA ignore_check_constraints = ON");
    exec(store.get(), c.damage);
    // Checks are back on before the migration runs, so its own writes are held to the schema as
    // usual.
    exec(store.get(), "PRAGMA ignore_check_constraints = OFF");
    // Taken after the damage, so the later comparison expects the damaged row to be kept exactly
    // as it was, not repaired.
    const auto before = query_text(store.get(), "SELECT group_concat(payload_json, '|') FROM sync_outbox");

    auto result = migrate_protected_storage(store.get(), test_key());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), c.message);

    // Must hold before the reads below mean anything: they use the same connection, which would
    // see its own uncommitted changes if the transaction were still open.
    EXPECT_TRUE(sqlite3_get_autocommit(store.get()));
    EXPECT_EQ(query_int(store.get(), "SELECT MAX(version) FROM local_schema_migrations"), 2);
    // SQLite rolls back ALTER TABLE along with the data, so the added column has to be gone as
    // well.
    EXPECT_EQ(query_int(store.get(), "SELECT COUNT(*) FROM pragma_table_info('desktop_session_profile') "
                                     "WHERE name = 'protected_profile'"),
              0);
    // A sealed profile has this column set to 0, so the old timestamp shows that the blanking was
    // undone too, even when the damaged row is in another table.
    EXPECT_EQ(query_text(store.get(), "SELECT last_validated_at FROM desktop_session_profile"), "1700000000");
    EXPECT_EQ(query_text(store.get(), "SELECT group_concat(payload_json, '|') FROM sync_outbox"), before);
    EXPECT_EQ(query_int(store.get(), "SELECT COUNT(*) FROM local_snapshots WHERE payload_json LIKE '%enc:v1:%'"), 0);
  }
}

TEST_F(ProtectedStorageMigration, ExistingColumnFailsTheRunAndIsNotSealedTwice) {
  exec(db(), kLegacyRows);
  // Builds a store that says version 2 but already has the version 3 column. SQLite refuses to add
  // a column twice, and the run must stop there instead of carrying on to the rows.
  exec(db(), "ALTER TABLE desktop_session_profile ADD COLUMN protected_profile TEXT");
  auto result = migrate_protected_storage(db(), test_key());
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "The protected session-profile column could not be created.");
  EXPECT_EQ(query_int(db(), "SELECT MAX(version) FROM local_schema_migrations"), 2);
  EXPECT_EQ(query_text(db(), "SELECT email FROM desktop_session_profile"), "ana@hotel.test");
}

TEST_F(ProtectedStorageMigration, WriteLockHeldElsewhereMeansItCannotBegin) {
  exec(db(), kLegacyRows);
  auto other = connect(file());
  // IMMEDIATE takes the write lock at once; a plain BEGIN would wait for the first write and block
  // nobody here.
  exec(other.get(), "BEGIN IMMEDIATE");
  // This connection has no busy timeout, so the lock is refused at once.
  auto result = migrate_protected_storage(db(), test_key());
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "The protected-storage migration could not begin.");
  exec(other.get(), "ROLLBACK");
  // The same connection succeeds once the lock is gone, so the refused attempt left no transaction
  // open and no lasting state behind.
  EXPECT_TRUE(migrate_protected_storage(db(), test_key()));
}

TEST_F(ProtectedStorageMigration, UnreadableVersionIsReported) {
  // Without the version table the store must not be taken for a new or old one; the run reports an
  // error instead.
  exec(db(), "DROP TABLE local_schema_migrations");
  auto result = migrate_protected_storage(db(), test_key());
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "The local database version could not be read.");
}

}  // namespace
}  // namespace korvane::database
