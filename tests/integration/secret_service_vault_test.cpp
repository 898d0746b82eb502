// The credential vault against a real Secret Service (gnome-keyring in the
// private session that scripts/with-test-session starts).
#include "platform/linux/secret_service_vault.h"

#include <libsecret/secret.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "support/child_process.h"
#include "support/test_session.h"

namespace korvane::platform {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kService = "com.tavorendiquist.korvane.erp.integration-test";

// A bus address alone is not enough, since an ordinary desktop login has one too. The marker must
// be exactly "1" as well before a test may touch the keyring.
bool in_test_session() {
  const char* marker = std::getenv("KORVANE_TEST_SECRET_SERVICE");
  return marker != nullptr && std::string_view(marker) == "1" && std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr;
}

// Never against a real keyring: only inside the private test session.
#define REQUIRE_TEST_SESSION() \
  KORVANE_REQUIRE_TEST_SESSION(in_test_session(), "the private session bus with gnome-keyring")

// A fresh account per test so that runs never see each other's items.
std::string fresh_account() {
  // The process id separates concurrent or nested runs and the counter separates calls within one
  // run: process 4242 gets "account-4242-1", then "account-4242-2".
  static int counter = 0;
  return "account-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
}

VaultEntry entry_for(const std::string& account) { return open_vault_entry(kService, account).value(); }

// What libsecret itself sees for the entry's attributes in the default collection.
struct StoredItem {
  std::string label;
  std::string service;
  std::string user;
  std::string collection;
};

// Asks libsecret directly instead of going through SecretServiceVault, so the tests can check how
// an item is really stored. An unreachable service gives an empty list, just as no match does.
std::vector<StoredItem> raw_items(const VaultEntry& entry) {
  std::vector<StoredItem> found;
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, nullptr);
  if (service == nullptr) return found;
  // The table is made without destroy functions and only borrows the key and value pointers, so
  // entry must outlive the search.
  GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
  g_hash_table_insert(attributes, const_cast<char*>("service"), const_cast<char*>(entry.service.c_str()));
  g_hash_table_insert(attributes, const_cast<char*>("user"), const_cast<char*>(entry.account.c_str()));
  // SECRET_SEARCH_ALL asks for every match; without it only one item would come back and a
  // duplicate would stay hidden. With no schema given, the two attributes alone decide what
  // matches.
  GList* items = secret_service_search_sync(service, nullptr, attributes, SECRET_SEARCH_ALL, nullptr, nullptr);
  for (GList* node = items; node != nullptr; node = node->next) {
    auto* item = static_cast<SecretItem*>(node->data);
    GHashTable* stored = secret_item_get_attributes(item);
    gchar* label = secret_item_get_label(item);
    // Item paths are the collection's path plus one more segment.
    const std::string item_path = g_dbus_proxy_get_object_path(G_DBUS_PROXY(item));
    // The strings are copied into the result before the label and the attribute table are released
    // below. Cutting at the last slash turns a path such as
    // "/org/freedesktop/secrets/collection/login/7" into
    // "/org/freedesktop/secrets/collection/login".
    found.push_back({label, static_cast<const char*>(g_hash_table_lookup(stored, "service")),
                     static_cast<const char*>(g_hash_table_lookup(stored, "user")),
                     item_path.substr(0, item_path.rfind('/'))});
    g_free(label);
    g_hash_table_unref(stored);
  }
  g_list_free_full(items, g_object_unref);
  g_hash_table_unref(attributes);
  g_object_unref(service);
  return found;
}

// Resolves the default alias to the path of the collection behind it, in the form raw_items()
// derives from item paths, so that the two can be compared. The result is empty if there is no
// service or no default collection.
std::string default_collection_path() {
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, nullptr);
  if (service == nullptr) return {};
  std::string path;
  if (SecretCollection* collection =
          secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, nullptr)) {
    path = g_dbus_proxy_get_object_path(G_DBUS_PROXY(collection));
    g_object_unref(collection);
  }
  g_object_unref(service);
  return path;
}

TEST(SecretServiceVault, StoresReadsReplacesAndDeletesOneItemPerEntry) {
  REQUIRE_TEST_SESSION();
  SecretServiceVault vault;
  const VaultEntry entry = entry_for(fresh_account());

  // The outer result says whether the vault could answer, the inner optional whether the entry
  // exists. A missing entry is therefore a success holding nothing.
  auto missing = vault.read_secret(entry);
  ASSERT_TRUE(missing) << missing.error().detail;
  EXPECT_FALSE(*missing);

  ASSERT_TRUE(vault.write_secret(entry, "first secret"));
  EXPECT_EQ(vault.read_secret(entry).value(), "first secret");
  // Two-byte and four-byte UTF-8 sequences must come back unchanged. This is also the second write
  // to the same entry, so the count of one below proves that it replaced the item instead of
  // adding another.
  const std::string unicode = "cl\xc3\xa9 \xf0\x9f\x94\x91";
  ASSERT_TRUE(vault.write_secret(entry, unicode));
  EXPECT_EQ(vault.read_secret(entry).value(), unicode);

  // One item, in the default collection, labelled account.service.
  const auto items = raw_items(entry);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].label, entry.account + "." + std::string(kService));
  EXPECT_EQ(items[0].service, kService);
  EXPECT_EQ(items[0].user, entry.account);
  EXPECT_EQ(items[0].collection, default_collection_path());

  // Deleting reports whether something was removed: true the first time, then false, not an error,
  // once the entry is gone.
  EXPECT_TRUE(vault.delete_secret(entry).value());
  EXPECT_FALSE(vault.read_secret(entry).value());
  EXPECT_FALSE(vault.delete_secret(entry).value());
  EXPECT_TRUE(raw_items(entry).empty());
}

// The entry a shares its account with b and its service with c. The differing parts are extensions
// of a's own values (".other", "-2"), so a lookup that compared only prefixes would mix them up.
TEST(SecretServiceVault, EntriesAreKeptApartByServiceAndAccount) {
  REQUIRE_TEST_SESSION();
  SecretServiceVault vault;
  const std::string account = fresh_account();
  const VaultEntry a = entry_for(account);
  const VaultEntry b = open_vault_entry(std::string(kService) + ".other", account).value();
  const VaultEntry c = entry_for(account + "-2");
  ASSERT_TRUE(vault.write_secret(a, "A"));
  ASSERT_TRUE(vault.write_secret(b, "B"));
  ASSERT_TRUE(vault.write_secret(c, "C"));
  EXPECT_EQ(vault.read_secret(a).value(), "A");
  EXPECT_EQ(vault.read_secret(b).value(), "B");
  EXPECT_EQ(vault.read_secret(c).value(), "C");
  ASSERT_TRUE(vault.delete_secret(b).value());
  EXPECT_EQ(vault.read_secret(a).value(), "A");
  EXPECT_TRUE(vault.delete_secret(a).value());
  EXPECT_TRUE(vault.delete_secret(c).value());
}

// An ASCII character takes two bytes in UTF-16: 1280 of them make 2560 bytes and are accepted,
// while 1281 make 2562 and are refused. Counting UTF-8 bytes would give only half of that.
TEST(SecretServiceVault, SecretSizeIsLimitedAsUtf16Bytes) {
  REQUIRE_TEST_SESSION();
  SecretServiceVault vault;
  const VaultEntry entry = entry_for(fresh_account());
  EXPECT_TRUE(vault.write_secret(entry, std::string(1280, 'k')));
  EXPECT_FALSE(vault.write_secret(entry, std::string(1281, 'k')));
  EXPECT_EQ(vault.read_secret(entry).value(), std::string(1280, 'k')) << "a refused write leaves the old secret";
  EXPECT_TRUE(vault.delete_secret(entry).value());
}

TEST(SecretServiceVault, SecretThatIsNotTextIsAnErrorNotMissing) {
  REQUIRE_TEST_SESSION();
  SecretServiceVault vault;
  const VaultEntry entry = entry_for(fresh_account());
  // Written by some other program under our attributes.
  static const SecretSchema schema = {"com.tavorendiquist.korvane.erp.Credential",
                                      SECRET_SCHEMA_NONE,
                                      {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {"user", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}}};
  // The length is passed explicitly because the value contains a zero byte. The byte 0xff never
  // occurs in valid UTF-8, so this cannot be read as text.
  SecretValue* value = secret_value_new("\xff\xfe\x00", 3, "application/octet-stream");
  // The same attribute names and values as the vault's own entry, so that its lookup finds this
  // item.
  GHashTable* attributes =
      secret_attributes_build(&schema, "service", entry.service.c_str(), "user", entry.account.c_str(), nullptr);
  GError* error = nullptr;
  const gboolean stored = secret_password_storev_binary_sync(&schema, attributes, SECRET_COLLECTION_DEFAULT,
                                                             "foreign", value, nullptr, &error);
  // Both are released before the assertion, because a failing ASSERT returns from the test at
  // once.
  g_hash_table_unref(attributes);
  secret_value_unref(value);
  ASSERT_TRUE(stored) << (error ? error->message : "");

  // This tests the outer result: had the vault reported the entry as missing, read would hold a
  // value and the check would fail. Deleting must still work, since it does not need the secret to
  // be text.
  auto read = vault.read_secret(entry);
  EXPECT_FALSE(read);
  EXPECT_TRUE(vault.delete_secret(entry).value());
}

// A locked collection must never read as "no entry". Locking needs no
// prompt but unlocking would, so this runs in a session of its own.
TEST(SecretServiceVault, LockedCollectionIsAnErrorNeverMissing) {
  REQUIRE_TEST_SESSION();
  // The test body has two roles. Without this variable it starts its own binary again under the
  // session script with the variable set; with it, it is that nested run and does the actual
  // checks.
  const char* marker = std::getenv("KORVANE_TEST_LOCK_MARKER");
  if (marker != nullptr) {
    SecretServiceVault vault;
    // Both entries are opened, and one of them written, while the collection is still unlocked.
    // After the lock, the stored and the absent entry must fail alike.
    const VaultEntry stored = entry_for(fresh_account());
    const VaultEntry absent = entry_for(fresh_account());
    ASSERT_TRUE(vault.write_secret(stored, "before the lock"));

    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, nullptr);
    ASSERT_NE(service, nullptr);
    SecretCollection* collection =
        secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, nullptr);
    ASSERT_NE(collection, nullptr);
    GList* objects = g_list_append(nullptr, collection);
    // The call returns how many objects were locked, so 1 confirms that the default collection
    // really is locked before the vault is questioned.
    ASSERT_EQ(secret_service_lock_sync(service, objects, nullptr, nullptr, nullptr), 1);
    // Frees only the list nodes; the collection in it is released separately on the next line.
    g_list_free(objects);
    g_object_unref(collection);
    g_object_unref(service);

    EXPECT_FALSE(vault.read_secret(stored));
    EXPECT_FALSE(vault.read_secret(absent));
    EXPECT_FALSE(vault.write_secret(absent, "x"));
    EXPECT_FALSE(vault.delete_secret(stored));
    // Written only if no check has failed, as a sign to the outer run that the checks were
    // reached.
    if (!HasFailure()) std::ofstream(marker) << "checked";
    return;
  }

  testing::TempFolder folder;
  const auto marker_file = folder.path() / "locked-checked";
  // The link is resolved here because "/proc/self/exe" passed on as it stands would name whichever
  // program opens it in the nested session.
  const auto self = std::filesystem::read_symlink("/proc/self/exe");
  testing::ChildProcess nested(
      std::filesystem::path(KORVANE_SOURCE_DIR) / "scripts" / "with-test-session",
      {"env", "KORVANE_TEST_LOCK_MARKER=" + marker_file.string(), self.string(),
       "--gtest_filter=SecretServiceVault.LockedCollectionIsAnErrorNeverMissing"},
      {});
  ASSERT_TRUE(nested.started());
  const auto status = nested.wait_for_exit(60s);
  ASSERT_TRUE(status.has_value()) << nested.standard_error();
  EXPECT_EQ(*status, 0) << nested.standard_error();
  // Exit status 0 is not proof enough: a skipped test, or a filter that matches nothing, also ends
  // with 0.
  EXPECT_TRUE(std::filesystem::exists(marker_file)) << "the nested run did not check anything";
}

// Without a session bus every call fails; none answers "missing". Run in a
// re-executed child so the bus address is read afresh.
TEST(SecretServiceVault, NoSessionBusIsAnErrorNeverMissing) {
  // The threadsafe style starts the test binary anew for the child, whereas a plain fork would
  // inherit any bus connection GLib already holds from earlier tests. No private session is
  // required, as the child points at a bus that does not exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/korvane-test-bus", 1);
        unsetenv("DISPLAY");  // no X11 autolaunch of a bus either
        SecretServiceVault vault;
        const VaultEntry entry = entry_for("no-bus");
        const bool all_failed =
            !vault.read_secret(entry) && !vault.write_secret(entry, "x") && !vault.delete_secret(entry);
        std::_Exit(all_failed ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace korvane::platform
