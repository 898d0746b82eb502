// The real executable and the data-protection key in the real Secret
// Service: made on the first start, reused on the next, and a version-3 store
// whose key has gone refuses to start rather than making a new one.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <cstdlib>

#include "crypto/base64.h"
#include "crypto/data_key_vault.h"
#include "platform/linux/secret_service_vault.h"
#include "support/child_process.h"
#include "support/test_session.h"

namespace korvane::testing {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kMissingKey =
    "The workstation data-protection key is missing. Restore it from the operating system credential vault "
    "before opening local hotel data.";

// Both the marker and a display are needed: the test starts the real application and writes to a
// Secret Service.
bool in_test_session() {
  const char* marker = std::getenv("KORVANE_TEST_SECRET_SERVICE");
  return marker != nullptr && std::string_view(marker) == "1" && std::getenv("DISPLAY") != nullptr;
}

// Gives nothing when the entry cannot be named or holds no secret. A vault that cannot be read
// also gives nothing, but records a test failure, so it does not pass silently for a missing key.
std::optional<std::string> stored_key_text(const std::string& device_id) {
  platform::SecretServiceVault vault;
  auto entry = platform::open_vault_entry(crypto::DATA_KEY_SERVICE, device_id);
  if (!entry) return std::nullopt;
  auto secret = vault.read_secret(*entry);
  EXPECT_TRUE(secret) << secret.error().detail;
  return secret ? *secret : std::nullopt;
}

// The store's version and device id, read quietly: the app may be midway
// through opening it.
struct StoreState {
  std::string version;
  std::string device;
};

StoreState peek_store(const std::filesystem::path& store) {
  StoreState state;
  if (!std::filesystem::exists(store)) return state;
  sqlite3* db = nullptr;
  // Read-only, so peeking can neither create the store nor change it while the app is setting it
  // up.
  if (sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(db, 1000);
    auto text = [&](const char* sql) {
      std::string value;
      sqlite3_stmt* stmt = nullptr;
      // A table that does not exist yet makes the prepare fail and leaves the text empty, which
      // the caller takes as "not ready" and polls again.
      if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW &&
          sqlite3_column_text(stmt, 0) != nullptr) {
        value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      }
      sqlite3_finalize(stmt);
      return value;
    };
    state.version = text("SELECT COALESCE(MAX(version), 0) FROM local_schema_migrations");
    state.device = text("SELECT id FROM desktop_device");
  }
  // Also needed after a failed open, since SQLite usually hands back a handle even then.
  sqlite3_close(db);
  return state;
}

// Starts the app, waits until its store is open at version 3, and ends it.
std::string run_until_store_is_open(const std::filesystem::path& data_home, const std::filesystem::path& store) {
  // The data folder is the test's own, so the app neither sees nor changes the user's real store.
  ChildProcess app(KORVANE_EXECUTABLE, {}, {{"XDG_DATA_HOME", data_home.string()}, {"WEBKIT_INSPECTOR_SERVER", std::nullopt}});
  EXPECT_TRUE(app.started());
  std::string device;
  EXPECT_TRUE(eventually([&] { return store_is_in_wal_mode(store); }, 30s)) << app.standard_error();
  const bool open = eventually(
      [&] {
        const StoreState state = peek_store(store);
        device = state.device;
        // The key is looked up last, once the store has given a device id to look it up by.
        return state.version == "3" && !device.empty() && stored_key_text(device).has_value();
      },
      20s);
  EXPECT_TRUE(open) << app.standard_error();
  // Still running after a moment more, so the exit that follows comes from the signal and not from
  // a late failure at startup.
  EXPECT_FALSE(app.wait_for_exit(300ms).has_value()) << "the app ended by itself: " << app.standard_error();
  app.send_signal(SIGTERM);
  // Waits for the process to go, so that the next start does not normally share the store with
  // this one.
  app.wait_for_exit(5s);
  return device;
}

// Three starts over one data folder: the first makes the key, the second must find it, and the
// third runs after the key has been deleted while the version 3 store remains.
TEST(DataKeyStartup, KeyIsMadeOnceAndAMissingKeyStopsAVersion3Store) {
  KORVANE_REQUIRE_TEST_SESSION(in_test_session(), "a display and the private Secret Service");
  TempFolder home;
  const auto data_home = home.path() / "share";
  const auto store = data_home / "com.tavorendiquist.korvane.erp" / "vardeliqo-desktop.sqlite3";

  const std::string device = run_until_store_is_open(data_home, store);
  ASSERT_FALSE(device.empty());
  const auto key = stored_key_text(device);
  ASSERT_TRUE(key);
  // Base64 turns each group of three bytes into four characters, so 32 bytes take 11 groups, the
  // last one padded: 44 characters.
  EXPECT_EQ(key->size(), 44u);
  auto decoded = crypto::base64_decode(*key);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->size(), 32u);

  // The same device id shows that the second start opened the existing store, so the key
  // comparison below is about the same vault entry.
  EXPECT_EQ(run_until_store_is_open(data_home, store), device);
  EXPECT_EQ(stored_key_text(device), key) << "the second start must reuse the key";

  platform::SecretServiceVault vault;
  // The outer value() says that the vault call worked, the boolean inside that an entry was really
  // deleted; without that the last start would prove nothing.
  ASSERT_TRUE(vault.delete_secret(platform::open_vault_entry(crypto::DATA_KEY_SERVICE, device).value()).value());

  // Started directly, because run_until_store_is_open expects an app that keeps running, and this
  // one has to end by itself.
  ChildProcess app(KORVANE_EXECUTABLE, {}, {{"XDG_DATA_HOME", data_home.string()}, {"WEBKIT_INSPECTOR_SERVER", std::nullopt}});
  const auto status = app.wait_for_exit(20s);
  ASSERT_TRUE(status.has_value()) << app.standard_error();
  EXPECT_EQ(*status, 101);
  EXPECT_NE(app.standard_error().find(kMissingKey), std::string::npos) << app.standard_error();
  EXPECT_FALSE(stored_key_text(device)) << "no new key may replace the lost one";
}

}  // namespace
}  // namespace korvane::testing
