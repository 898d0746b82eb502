// The store's opening with the data-protection key: when a key is made, when
// an existing one is used, and when a missing one stops the open.
#include "database/open_database.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/child_process.h"
#include "common/uuid.h"
#include "crypto/base64.h"
#include "crypto/data_key_vault.h"
#include "crypto/payload_context.h"
#include "database/local_session_profile.h"
#include "crypto/protected_value.h"
#include "support/legacy_store_fixture.h"
#include "support/memory_vault.h"

namespace korvane::database {
namespace {

using testing::connect;
using testing::exec;
using testing::MemoryVault;
using testing::query_int;
using testing::query_text;

// Every version 2 store in these tests is created with this device id, so it is also the name
// under which the store's key is looked up in the vault.
constexpr std::string_view kDevice = "5a0e2b7c-1f3d-4e6a-9b8c-0d1e2f3a4b5c";
constexpr std::string_view kMissingKey =
    "The workstation data-protection key is missing. Restore it from the operating system credential vault "
    "before opening local hotel data.";
// One profile and one outbox row in the version 2 form: roles, permissions and payload are plain
// JSON text, which gives the conversion something to protect. The first INSERT names no columns,
// so its values must stay in the table's column order.
constexpr std::string_view kLegacyProfile = R"sql(
INSERT INTO desktop_session_profile VALUES (1, 'user-1', 'ana@hotel.test', 'Ana', 'Silva', 'prop-1', 'Aurora',
  'EUR', 'Europe/Lisbon', '["CASHIER"]', '["pos.create_order"]', '1700000000');
INSERT INTO sync_outbox (operation_id, property_id, user_id, aggregate_type, aggregate_id, operation_type,
  payload_json, created_at) VALUES ('op-1', 'prop-1', 'user-1', 'POS_ORDER', 'a', 'POS_ORDER_CREATE', '{"n":1}', 'x');
)sql";

// Each test gets its own folder and its own vault. A second open within a test meets exactly what
// the first left in both, and the reopening tests rely on that.
class OpenDatabaseKey : public ::testing::Test {
 protected:
  [[nodiscard]] std::filesystem::path file() const { return folder_.path() / "vardeliqo-desktop.sqlite3"; }

  // Reads the id over a separate connection rather than from the opened store, so it shows what is
  // really in the file. Without a device row the result is an empty string.
  std::string device_id_of_store() {
    auto db = connect(file());
    return query_text(db.get(), "SELECT id FROM desktop_device").value_or("");
  }

  // The result has two layers: the outer one says whether the vault could be read, the inner one
  // whether it held a key. Both must hold before the double dereference; otherwise the expectation
  // fails and a default key lets the test carry on.
  crypto::DataProtectionKey key_in_vault(std::string_view device) {
    auto loaded = crypto::load_data_key(vault_, device);
    EXPECT_TRUE(loaded && *loaded);
    return loaded && *loaded ? **loaded : crypto::DataProtectionKey{};
  }

  testing::TempFolder folder_;
  MemoryVault vault_;
};

// A reader that has the file open for a moment (a backup, a support tool
// looking in) while the store switches to WAL makes the start wait for it,
// not fail with the settings sentence.
TEST_F(OpenDatabaseKey, AReaderHoldingTheFileForAMomentDoesNotFailTheOpen) {
  testing::create_version2_store(file(), kDevice);
  {
    // In rollback-journal mode the open still has the switch to WAL ahead of it, and SQLite cannot
    // make that switch while another connection is reading.
    auto made = connect(file());
    exec(made.get(), "PRAGMA journal_mode = DELETE;");
  }
  auto reader = connect(file());
  // A plain BEGIN takes no lock in SQLite. It is the SELECT that takes the shared lock, and the
  // open transaction keeps it until COMMIT.
  exec(reader.get(), "BEGIN; SELECT COUNT(*) FROM desktop_device;");
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    exec(reader.get(), "COMMIT;");
  });
  auto opened = open_database(file(), vault_);
  // Joined before the assertion, because a failed ASSERT leaves the test at once and destroying a
  // thread that is still joinable ends the process.
  release.join();
  ASSERT_TRUE(opened) << opened.error();
}

TEST_F(OpenDatabaseKey, NewStoreEndsAtVersion3WithANewKeyUnderItsDeviceId) {
  auto opened = open_database(file(), vault_);
  ASSERT_TRUE(opened) << opened.error();

  const std::string device = device_id_of_store();
  EXPECT_TRUE(common::is_uuid(device));
  // One entry and one write: the key was saved once, and the open put nothing else in the vault.
  EXPECT_EQ(vault_.size(), 1u);
  EXPECT_EQ(vault_.writes(), 1);
  EXPECT_EQ(key_in_vault(device).bytes, (*opened)->key.bytes);

  auto db = connect(file());
  // The inner query sorts the versions because group_concat promises no order of its own. The full
  // list shows that each migration was recorded, not just the last.
  EXPECT_EQ(query_text(db.get(), "SELECT group_concat(version) FROM (SELECT version FROM local_schema_migrations ORDER BY version)"),
            "1,2,3");
  EXPECT_EQ(query_int(db.get(), "SELECT COUNT(*) FROM pragma_table_info('desktop_session_profile') "
                                "WHERE name = 'protected_profile'"),
            1);
}

TEST_F(OpenDatabaseKey, ReopeningUsesTheSameKeyAndMakesNoOther) {
  auto first = open_database(file(), vault_);
  ASSERT_TRUE(first) << first.error();
  // Copied out before the reset below, which destroys the store that holds the key.
  const auto key = (*first)->key.bytes;
  // This resets the pointer inside the result, so the first store is gone before the file is
  // opened again.
  first->reset();

  auto second = open_database(file(), vault_);
  ASSERT_TRUE(second) << second.error();
  EXPECT_EQ((*second)->key.bytes, key);
  EXPECT_EQ(vault_.writes(), 1);
}

TEST_F(OpenDatabaseKey, Version3WithoutItsKeyStopsAndMakesNoKeyButStillRefreshesTheDevice) {
  ASSERT_TRUE(open_database(file(), vault_));
  const std::string device = device_id_of_store();
  auto entry = vault_.open_entry(crypto::DATA_KEY_SERVICE, device).value();
  // The file stays at version 3 while its key is gone. A new key could not read what the old one
  // protected, so the open has to stop here.
  ASSERT_TRUE(vault_.delete_secret(entry).value());
  {
    auto db = connect(file());
    // A date far in the past makes a refresh visible however soon the next open follows.
    exec(db.get(), "UPDATE desktop_device SET last_opened_at = '2000-01-01T00:00:00.000Z'");
  }

  auto opened = open_database(file(), vault_);
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error(), kMissingKey);
  // The length is pinned apart from the text, so a change of wording has to be made both here and
  // in kMissingKey.
  EXPECT_EQ(opened.error().size(), 134u);
  EXPECT_EQ(vault_.size(), 0u);
  // The one write is from the first open; the refused open added none.
  EXPECT_EQ(vault_.writes(), 1);

  auto db = connect(file());
  EXPECT_NE(query_text(db.get(), "SELECT last_opened_at FROM desktop_device"), "2000-01-01T00:00:00.000Z");
  EXPECT_EQ(query_int(db.get(), "SELECT MAX(version) FROM local_schema_migrations"), 3);
}

TEST_F(OpenDatabaseKey, Version2WithAKeyAlreadyInTheVaultUsesItForTheConversion) {
  testing::create_version2_store(file(), kDevice);
  {
    auto db = connect(file());
    exec(db.get(), kLegacyProfile);
  }
  crypto::DataProtectionKey earlier;
  earlier.bytes.fill(0x33);
  // The vault holds the key as base64 text of its raw bytes, under the store's device id.
  vault_.put_raw(crypto::DATA_KEY_SERVICE, kDevice, crypto::base64_encode(earlier.bytes));

  auto opened = open_database(file(), vault_);
  ASSERT_TRUE(opened) << opened.error();
  EXPECT_EQ(vault_.writes(), 0) << "no second key may be made";
  EXPECT_EQ((*opened)->key.bytes, earlier.bytes);

  auto db = connect(file());
  const auto envelope = query_text(db.get(), "SELECT protected_profile FROM desktop_session_profile");
  ASSERT_TRUE(envelope);
  // Reading the profile back takes the key, the envelope and the profile's context together.
  // Success with `earlier` proves that the conversion used the key from the vault.
  EXPECT_EQ(database::unprotect_session_profile(earlier, *envelope, crypto::kSessionProfileContext).value().roles,
            std::vector<std::string>{"CASHIER"});
  const auto payload = query_text(db.get(), "SELECT payload_json FROM sync_outbox");
  // The payload's context is built from its operation id, so the row has to be read back as
  // "op-1".
  EXPECT_EQ(crypto::unprotect_value(earlier, payload.value_or(""), crypto::operation_context("op-1")).value(),
            nlohmann::json({{"n", 1}}));
}

// A key made by an open whose conversion then failed stays in the vault and
// is the one the next open converts with.
TEST_F(OpenDatabaseKey, FailedConversionKeepsTheNewKeyForTheNextOpen) {
  testing::create_version2_store(file(), kDevice);
  {
    auto db = connect(file());
    exec(db.get(), kLegacyProfile);
    // `[1]` is valid JSON but holds a number where a role name belongs, so the conversion fails on
    // the content and not on the parsing.
    exec(db.get(), "UPDATE desktop_session_profile SET roles_json = '[1]'");
  }
  auto failed = open_database(file(), vault_);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "The existing local roles are invalid.");
  EXPECT_EQ(vault_.writes(), 1);
  const auto key = key_in_vault(kDevice);

  {
    auto db = connect(file());
    // The failed conversion recorded no version, so the next open finds a version 2 store and
    // converts it again.
    EXPECT_EQ(query_int(db.get(), "SELECT MAX(version) FROM local_schema_migrations"), 2);
    exec(db.get(), "UPDATE desktop_session_profile SET roles_json = '[\"CASHIER\"]'");
  }
  auto opened = open_database(file(), vault_);
  ASSERT_TRUE(opened) << opened.error();
  EXPECT_EQ(vault_.writes(), 1);
  EXPECT_EQ((*opened)->key.bytes, key.bytes);
}

TEST_F(OpenDatabaseKey, VaultFailuresStopTheOpenWithoutMakingAKey) {
  testing::create_version2_store(file(), kDevice);
  struct Case {
    MemoryVault::Failures failures;
    std::string_view message;
  };
  // The cases follow the order of the steps: opening the entry, reading it, and saving a new key.
  // The last is reached only because the vault is empty.
  const Case cases[] = {
      {{.open = true}, "The operating system credential vault is unavailable for local data protection."},
      {{.read = true}, "The local data-protection key could not be read from the operating system credential vault."},
      {{.write = true}, "The local data-protection key could not be saved to the operating system credential vault."},
  };
  for (const Case& c : cases) {
    // The vault is new for each case but the file is shared, so a case that moved the store on
    // would spoil the next. The version check after the loop confirms that it is still 2.
    MemoryVault vault;
    vault.fail = c.failures;
    auto opened = open_database(file(), vault);
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error(), c.message);
    EXPECT_EQ(vault.size(), 0u);
  }
  auto db = connect(file());
  EXPECT_EQ(query_int(db.get(), "SELECT MAX(version) FROM local_schema_migrations"), 2);

  // A stored secret that is not a valid key is never replaced by a new one.
  MemoryVault vault;
  vault.put_raw(crypto::DATA_KEY_SERVICE, kDevice, "short=");
  auto opened = open_database(file(), vault);
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error(), "The local data-protection key stored in the credential vault is invalid.");
  // put_raw does not count as a write, so zero means that the open left the bad secret as it was.
  EXPECT_EQ(vault.writes(), 0);
}

}  // namespace
}  // namespace korvane::database
