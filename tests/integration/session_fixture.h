/*
 * Gives session tests a complete workstation: a fake cloud on loopback, a database in a temporary
 * folder and a credential vault, set up afresh for each test. SetUp() makes the vault first, then
 * starts and registers the cloud, and finally opens the database with that vault and reads the
 * device id under which vault entries are kept. Derived fixtures change the vault or the address
 * through make_vault() and base_url(). The cached access token and the registered clouds are
 * process-wide, so both are reset before and after a test. The JSON helpers send authorised
 * requests through the same database and vault.
 */
#pragma once
// A workstation against the fake cloud over loopback: a real store file, a
// credential vault (in memory with per-service failures, or the real Secret
// Service), and an empty access-token cache as after a start.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "database/local_session_profile.h"
#include "auth/cloud_call.h"
#include "auth/login_desktop.h"
#include "auth/session_vault.h"
#include "auth/unix_clock.h"
#include "auth/unlock_verifier.h"
#include "database/database.h"
#include "database/device_link.h"
#include "database/open_database.h"
#include "database/session_profile_store.h"
#include "platform/credential_vault.h"
#include "platform/linux/secret_service_vault.h"
#include "support/api_base.h"
#include "support/loopback_only.h"
#include "support/child_process.h"
#include "support/fake_cloud/fake_cloud.h"
#include "support/memory_vault.h"
#include "support/test_session.h"

namespace korvane::testing {

// The in-memory vault with failures switched per service, safe to share
// between the threads of concurrent commands.
class ServiceVault final : public platform::CredentialVault {
 public:
  // All switches start off, so a test names only the operations that should fail.
  struct Failures {
    bool open = false;
    bool read = false;
    bool write = false;
    bool remove = false;
  };

  // Replaces the whole set for the service instead of adding to it: after {.read = true}, a call
  // with {.write = true} makes reads work again. Passing {} ends all failures of that service.
  void fail(std::string_view service, Failures failures) {
    std::lock_guard guard(mutex_);
    failures_[std::string(service)] = failures;
  }
  // peek() and put_raw() bypass the failure switches, so a test can inspect or plant an entry even
  // while the service is set to fail.
  [[nodiscard]] std::optional<std::string> peek(std::string_view service, std::string_view account) const {
    std::lock_guard guard(mutex_);
    return memory_.peek(service, account);
  }
  void put_raw(std::string_view service, std::string_view account, std::string bytes) {
    std::lock_guard guard(mutex_);
    memory_.put_raw(service, account, std::move(bytes));
  }

  std::expected<platform::VaultEntry, platform::VaultError> open_entry(std::string_view service,
                                                                      std::string_view account) override {
    std::lock_guard guard(mutex_);
    if (failures_for(service).open) return std::unexpected(platform::VaultError{"injected open failure"});
    return memory_.open_entry(service, account);
  }
  std::expected<std::optional<std::string>, platform::VaultError> read_secret(
      const platform::VaultEntry& entry) override {
    std::lock_guard guard(mutex_);
    // An injected failure returns before the inner vault is touched, so a refused write or delete
    // leaves the stored entry as it was.
    if (failures_for(entry.service).read) return std::unexpected(platform::VaultError{"injected read failure"});
    return memory_.read_secret(entry);
  }
  std::expected<void, platform::VaultError> write_secret(const platform::VaultEntry& entry,
                                                        std::string_view secret) override {
    std::lock_guard guard(mutex_);
    if (failures_for(entry.service).write) return std::unexpected(platform::VaultError{"injected write failure"});
    return memory_.write_secret(entry, secret);
  }
  std::expected<bool, platform::VaultError> delete_secret(const platform::VaultEntry& entry) override {
    std::lock_guard guard(mutex_);
    if (failures_for(entry.service).remove) return std::unexpected(platform::VaultError{"injected delete failure"});
    return memory_.delete_secret(entry);
  }

 private:
  // The caller must already hold mutex_; it is not recursive, so locking again here would be an
  // error. A service without an entry gets all switches off.
  Failures failures_for(std::string_view service) const {
    const auto found = failures_.find(std::string(service));
    return found == failures_.end() ? Failures{} : found->second;
  }

  // Mutable so that the const peek() can lock it. It guards both members below.
  mutable std::mutex mutex_;
  MemoryVault memory_;
  std::map<std::string, Failures> failures_;
};

inline bool in_secret_service_session() {
  const char* marker = std::getenv("KORVANE_TEST_SECRET_SERVICE");
  return marker != nullptr && std::string_view(marker) == "1" && std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr;
}

// Authorised requests as a command body makes them, from the page's text
// address (checked first, as at the command edge).
inline std::expected<nlohmann::json, auth::DesktopAuthError> send_json(
    database::Database& db, platform::CredentialVault& vault, std::string_view base, std::string_view path,
    cloud::HttpMethod method, const nlohmann::json* body) {
  // An address that cannot be read ends the call here with its error, before any request is made.
  auto api = auth::read_api_base(base);
  if (!api) return std::unexpected(api.error());
  const auth::CloudCaller caller{db, vault, *api};
  // body may be null only for Get, as the other two methods dereference it. Patch leaves the
  // switch and is sent after it, so that every path through the function returns.
  switch (method) {
    case cloud::HttpMethod::Get:
      return auth::cloud_value(auth::cloud_get(caller, path));
    case cloud::HttpMethod::Post:
      return auth::cloud_value(auth::cloud_post(caller, path, *body));
    case cloud::HttpMethod::Patch:
      break;
  }
  return auth::cloud_value(auth::cloud_patch(caller, path, *body));
}
inline std::expected<nlohmann::json, auth::DesktopAuthError> get_json(database::Database& db,
                                                                     platform::CredentialVault& vault,
                                                                     std::string_view base, std::string_view path) {
  return send_json(db, vault, base, path, cloud::HttpMethod::Get, nullptr);
}
inline std::expected<nlohmann::json, auth::DesktopAuthError> post_json(database::Database& db,
                                                                      platform::CredentialVault& vault,
                                                                      std::string_view base, std::string_view path,
                                                                      const nlohmann::json& body) {
  return send_json(db, vault, base, path, cloud::HttpMethod::Post, &body);
}
inline std::expected<nlohmann::json, auth::DesktopAuthError> patch_json(database::Database& db,
                                                                       platform::CredentialVault& vault,
                                                                       std::string_view base, std::string_view path,
                                                                       const nlohmann::json& body) {
  return send_json(db, vault, base, path, cloud::HttpMethod::Patch, &body);
}

class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only loopback here: a proxy from the environment must not get in.
    testing::clear_proxy_environment();
    // The token belongs to the process, not the fixture, so one left by an earlier test would
    // otherwise count as this workstation's.
    auth::set_cached_access_token(std::nullopt);
    vault_ = make_vault();
    // make_vault() returns null when its vault is not available here. A return from this point
    // does not stop a derived SetUp(), which must check IsSkipped() and HasFatalFailure() before
    // it goes on.
    KORVANE_REQUIRE_TEST_SESSION(vault_ != nullptr, "the private session bus with gnome-keyring");
    ASSERT_TRUE(cloud_.start());
    cloud::reset_workstation_clouds_for_testing();
    serve_as_workstation_cloud(cloud_.base_url());
    // A fixture may put the session behind another endpoint of the same cloud.
    serve_as_workstation_cloud(base_url());
    // The vault must exist by now, as opening the database takes it.
    auto opened = database::open_database(folder_.path() / "vardeliqo-desktop.sqlite3", *vault_);
    ASSERT_TRUE(opened) << opened.error();
    db_ = std::move(*opened);
    device_id_ = database::read_device_id(*db_).value();
  }

  void TearDown() override {
    auth::set_cached_access_token(std::nullopt);
    cloud::reset_workstation_clouds_for_testing();
    cloud_.stop();
  }

  virtual std::unique_ptr<platform::CredentialVault> make_vault() { return std::make_unique<ServiceVault>(); }

  database::Database& db() { return *db_; }
  platform::CredentialVault& vault() { return *vault_; }
  // The cast is unchecked, so this may be called only where make_vault() returns a ServiceVault,
  // not in SecretServiceSessionTest.
  ServiceVault& memory_vault() { return static_cast<ServiceVault&>(*vault_); }
  // The address the workstation is given for its cloud.
  [[nodiscard]] virtual std::string base_url() const { return cloud_.base_url(); }

  // A new process: the access token lives only in memory.
  static void restart() { auth::set_cached_access_token(std::nullopt); }

  // Uses EXPECT because an ASSERT cannot return from a function with a result. After a failed
  // sign-in the test is marked failed but continues with an empty session.
  auth::DesktopSession sign_in(const char* email = kManagerEmail, const char* password = kManagerPassword) {
    auto session = auth::login_desktop(db(), vault(), base_url(), email, password, true);
    EXPECT_TRUE(session) << (session ? "" : session.error().code + " " + session.error().message);
    return session ? *session : auth::DesktopSession{};
  }

  std::optional<std::string> session_entry() { return read_entry(auth::kSessionVaultService); }
  std::optional<std::string> verifier_entry() { return read_entry(auth::kUnlockVaultService); }

  // A failure to open, a failure to read and a missing entry all come back as nullopt. Where the
  // difference matters, ask vault() directly or use memory_vault().peek().
  std::optional<std::string> read_entry(std::string_view service) {
    auto entry = vault().open_entry(service, device_id_);
    if (!entry) return std::nullopt;
    auto secret = vault().read_secret(*entry);
    return secret ? *secret : std::nullopt;
  }

  // A failing ASSERT leaves only this helper; the calling test runs on.
  void put_entry(std::string_view service, std::string_view text) {
    auto entry = vault().open_entry(service, device_id_);
    ASSERT_TRUE(entry);
    ASSERT_TRUE(vault().write_secret(*entry, text));
  }

  // No stored profile is a plain nullopt, while a failed load also marks the test as failed.
  std::optional<database::LocalSessionProfile> profile() {
    auto loaded = database::load_session_profile(db());
    EXPECT_TRUE(loaded) << (loaded ? "" : loaded.error());
    return loaded ? *loaded : std::nullopt;
  }

  std::optional<std::string> linked_property() { return database::read_linked_property_id(db()).value(); }

  // Moves the last online validation `age` into the past.
  void age_profile(std::chrono::seconds age) {
    auto stored = profile();
    ASSERT_TRUE(stored);
    const std::uint64_t now = auth::current_unix_seconds().value();
    // The time is stored as decimal text in Unix seconds: with now at 1000000 and an age of one
    // hour, "996400" is written. The subtraction is unsigned, so age must not exceed now. The
    // other profile fields are saved back as loaded.
    stored->last_validated_at = std::to_string(now - static_cast<std::uint64_t>(age.count()));
    ASSERT_TRUE(database::save_session_profile(db(), *stored));
  }

  // The refresh token the vault holds now.
  std::string refresh_token() {
    // Two layers are unwrapped: whether the vault could be read, and whether it holds a token. If
    // either is lacking, the test is marked failed and the result is an empty string.
    auto loaded = auth::load_session_secret(vault(), device_id_);
    EXPECT_TRUE(loaded && *loaded);
    return loaded && *loaded ? **loaded : std::string();
  }

  // A loopback address where nothing listens, standing in for this
  // workstation's cloud when it is down.
  static std::string unreachable_url() {
    // Starting and stopping a server yields a port that was free a moment ago, so a connection to
    // it should be refused at once instead of running into a timeout.
    FakeCloud closed;
    EXPECT_TRUE(closed.start());
    const std::string url = closed.base_url();
    closed.stop();
    // This registration is the only difference from other_cloud_url(): here the address counts as
    // the workstation's cloud, there it is left unregistered.
    serve_as_workstation_cloud(url);
    return url;
  }

  // A loopback address where nothing listens, and that is not this
  // workstation's cloud.
  static std::string other_cloud_url() {
    FakeCloud closed;
    EXPECT_TRUE(closed.start());
    const std::string url = closed.base_url();
    closed.stop();
    return url;
  }

  // Builds the name=value form of a Cookie request header, for comparison with the cookie recorded
  // on a request.
  static std::string cookie(std::string_view name, std::string_view token) {
    return std::string(name) + "=" + std::string(token);
  }

  // Members are destroyed in reverse order, so the database goes before the vault it was opened
  // with and before the folder that holds its file.
  TempFolder folder_;
  FakeCloud cloud_;
  std::unique_ptr<platform::CredentialVault> vault_;
  std::unique_ptr<database::Database> db_;
  std::string device_id_;
};

// The same workstation with the real Secret Service behind the vault.
class SecretServiceSessionTest : public SessionTest {
 protected:
  // Null makes SetUp() stop at its session requirement, so the real vault is never created outside
  // the private session.
  std::unique_ptr<platform::CredentialVault> make_vault() override {
    if (!in_secret_service_session()) return nullptr;
    return std::make_unique<platform::SecretServiceVault>();
  }
};

}  // namespace korvane::testing
