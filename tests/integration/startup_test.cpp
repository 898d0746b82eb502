// Starts the real executable the way a user does and checks what it leaves
// behind: the data folder, the store file, and its exit statuses.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/child_process.h"
#include "support/test_session.h"

namespace korvane::testing {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kIdentifier = "com.tavorendiquist.korvane.erp";
constexpr std::string_view kStoreName = "vardeliqo-desktop.sqlite3";

bool have_display() { return std::getenv("DISPLAY") != nullptr; }

// An empty optional marks a variable the child must run without, which is different from one set
// to an empty string.
std::map<std::string, std::optional<std::string>> env_with_data_home(const std::filesystem::path& data_home) {
  return {{"XDG_DATA_HOME", data_home.string()}, {"WEBKIT_INSPECTOR_SERVER", std::nullopt}};
}

// -1 means "could not be read", which keeps a store that is still being made apart from a table
// with no rows.
struct StoreFacts {
  long long version = -1;
  long long device_rows = -1;
  std::string device_id;
};

StoreFacts read_store(const std::filesystem::path& file) {
  StoreFacts facts;
  sqlite3* db = nullptr;
  // Read-only, without the create flag: the polling below must not make the file it is waiting
  // for. A missing file gives the defaults, and the caller tries again.
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    // SQLite usually hands out a handle even when opening fails, and it has to be closed. Closing
    // null does nothing.
    sqlite3_close(db);
    return facts;
  }
  // First column of the first row as a number, and as text if asked for. A table that does not
  // exist yet fails in prepare and gives -1, not an error.
  auto scalar = [&](const char* sql, std::string* text) -> long long {
    sqlite3_stmt* stmt = nullptr;
    long long value = -1;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
      value = sqlite3_column_int64(stmt, 0);
      if (text != nullptr && sqlite3_column_text(stmt, 0) != nullptr) {
        *text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      }
    }
    sqlite3_finalize(stmt);
    return value;
  };
  // MAX over an empty table is NULL, which COALESCE turns into 0, so -1 is left to mean that the
  // query itself failed.
  facts.version = scalar("SELECT COALESCE(MAX(version), 0) FROM local_schema_migrations", nullptr);
  facts.device_rows = scalar("SELECT COUNT(*) FROM desktop_device", nullptr);
  scalar("SELECT id FROM desktop_device LIMIT 1", &facts.device_id);
  sqlite3_close(db);
  return facts;
}

TEST(Startup, FirstStartCreatesFolderAndStoreThenSecondStartReopensIt) {
  KORVANE_REQUIRE_TEST_SESSION(have_display(), "a display");
  TempFolder home;
  // Neither of these two folders exists yet, so the app has to create the whole path and not just
  // its own folder.
  const auto data_home = home.path() / "nested" / "share";
  const auto store = data_home / kIdentifier / kStoreName;

  std::string first_device;
  for (int start = 0; start < 2; ++start) {
    ChildProcess app(KORVANE_EXECUTABLE, {"--ignored-argument"}, env_with_data_home(data_home));
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(eventually([&] { return store_is_in_wal_mode(store); }, 30s)) << app.standard_error();
    // The store is complete once the device row is there; the window is up by then.
    ASSERT_TRUE(eventually([&] { return read_store(store).device_rows == 1; }, 30s)) << app.standard_error();
    // No exit status after 300 ms means the app is still running, which is what this check wants.
    EXPECT_FALSE(app.wait_for_exit(300ms).has_value()) << "the app ended by itself: " << app.standard_error();
    const StoreFacts facts = read_store(store);
    EXPECT_EQ(facts.version, 3);
    EXPECT_EQ(facts.device_id.size(), 36u);
    if (start == 0) {
      first_device = facts.device_id;
    } else {
      EXPECT_EQ(facts.device_id, first_device) << "a second start must keep the device identity";
    }
    app.send_signal(SIGTERM);
    // SIGKILL is for a child that neither gave an exit status within ten seconds nor was ended by
    // a signal. It must be gone before the next round, as two copies cannot share the folder.
    if (!app.wait_for_exit(10s) && !app.signalled()) {
      app.send_signal(SIGKILL);
      app.wait_for_exit(10s);
    }
  }
}

// The process holding the exclusive flock on `file`, as the kernel lists it
// in /proc/locks ("1: FLOCK  ADVISORY  WRITE <pid> <major>:<minor>:<inode> 0 EOF").
std::optional<pid_t> lock_holder(const std::filesystem::path& file) {
  // The lock file may not be there yet. That counts as "no holder", so callers can poll.
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) return std::nullopt;
  std::ifstream locks("/proc/locks");
  // The leading colon makes the match cover the whole inode number: ":45" fits "08:01:45" but not
  // "08:01:145".
  const std::string inode = ":" + std::to_string(info.st_ino);
  for (std::string line; std::getline(locks, line);) {
    std::istringstream fields(line);
    std::string number, kind, mode, access, device;
    long pid = 0;
    // Lines of another shape are skipped. A waiting process is listed with an extra "->", which
    // shifts the fields so that the pid does not parse as a number.
    if (!(fields >> number >> kind >> mode >> access >> pid >> device)) continue;
    if (kind == "FLOCK" && access == "WRITE" && device.ends_with(inode)) return static_cast<pid_t>(pid);
  }
  return std::nullopt;
}

void stop(ChildProcess& app) {
  app.send_signal(SIGTERM);
  if (!app.wait_for_exit(10s) && !app.signalled()) {
    app.send_signal(SIGKILL);
    app.wait_for_exit(10s);
  }
}

TEST(Startup, ASecondStartOnTheSameDataFolderDoesNotRunBesideTheFirst) {
  KORVANE_REQUIRE_TEST_SESSION(have_display(), "a display");
  TempFolder home;
  const auto store = home.path() / kIdentifier / kStoreName;

  const auto lock_file = home.path() / kIdentifier / "korvane-desktop.lock";

  ChildProcess first(KORVANE_EXECUTABLE, {}, env_with_data_home(home.path()));
  ASSERT_TRUE(first.started());
  // Once the device row exists the first copy is fully set up, so the second meets a running app
  // and not one still starting.
  ASSERT_TRUE(eventually([&] { return read_store(store).device_rows == 1; }, 30s)) << first.standard_error();
  ASSERT_EQ(lock_holder(lock_file), first.pid()) << "the lock is taken before the store opens";

  ChildProcess second(KORVANE_EXECUTABLE, {}, env_with_data_home(home.path()));
  const auto status = second.wait_for_exit(30s);
  ASSERT_TRUE(status.has_value()) << "a second copy runs beside the first";
  EXPECT_EQ(*status, 101);
  EXPECT_EQ(second.standard_error(),
            "Failed to setup app: error encountered during setup hook: Korvane ERP Desktop is already running on "
            "this workstation with the same data folder. Switch to its open window instead of starting a second "
            "copy.\n");
  EXPECT_FALSE(first.wait_for_exit(300ms).has_value()) << "the first copy must keep running: "
                                                      << first.standard_error();

  // Once the first has ended, however it ended, the folder is free again.
  first.send_signal(SIGKILL);
  // The third copy must not start while the first still holds the lock, or it would be turned away
  // like the second.
  first.wait_for_exit(10s);
  ChildProcess third(KORVANE_EXECUTABLE, {}, env_with_data_home(home.path()));
  EXPECT_TRUE(eventually([&] { return lock_holder(lock_file) == third.pid(); }, 30s)) << third.standard_error();
  stop(third);
}

TEST(Startup, FileWhereTheFolderBelongsIsFatal) {
  KORVANE_REQUIRE_TEST_SESSION(have_display(), "a display");
  TempFolder home;
  // The temporary stream closes at the end of this statement, so the plain file is in place before
  // the app tries to make a folder there.
  std::ofstream(home.path() / kIdentifier) << "not a folder";

  ChildProcess app(KORVANE_EXECUTABLE, {}, env_with_data_home(home.path()));
  const auto status = app.wait_for_exit(20s);
  ASSERT_TRUE(status.has_value()) << app.standard_error();
  EXPECT_EQ(*status, 101);
  EXPECT_TRUE(app.standard_error().starts_with("Failed to setup app: error encountered during setup hook: "))
      << app.standard_error();
}

TEST(Startup, NoDisplayIsFatal) {
  TempFolder home;
  auto env = env_with_data_home(home.path());
  // Both display variables go, since a desktop toolkit may connect through X11 or Wayland. This
  // test needs no display itself and so does not ask for one.
  env["DISPLAY"] = std::nullopt;
  env["WAYLAND_DISPLAY"] = std::nullopt;
  ChildProcess app(KORVANE_EXECUTABLE, {}, env);
  const auto status = app.wait_for_exit(20s);
  ASSERT_TRUE(status.has_value()) << app.standard_error();
  EXPECT_EQ(*status, 101);
  // A different prefix from the setup failures: the runtime gives up before the setup hook, which
  // is why no data folder appears.
  EXPECT_TRUE(app.standard_error().starts_with("desktop runtime failed: ")) << app.standard_error();
  EXPECT_FALSE(std::filesystem::exists(home.path() / kIdentifier)) << "the store must not be touched";
}

TEST(Startup, NoDataFolderAnywhereIsFatal) {
  KORVANE_REQUIRE_TEST_SESSION(have_display(), "a display");
  // Without XDG_DATA_HOME the data folder is normally derived from HOME, so both have to be
  // missing.
  ChildProcess app(KORVANE_EXECUTABLE, {}, {{"XDG_DATA_HOME", std::nullopt}, {"HOME", std::nullopt},
                                            {"WEBKIT_INSPECTOR_SERVER", std::nullopt}});
  const auto status = app.wait_for_exit(20s);
  ASSERT_TRUE(status.has_value()) << app.standard_error();
  EXPECT_EQ(*status, 101);
  // Searched for anywhere in the output, so other lines on standard error may come before it.
  EXPECT_NE(app.standard_error().find("Failed to setup app: error encountered during setup hook: unknown path\n"),
            std::string::npos)
      << app.standard_error();
}

}  // namespace
}  // namespace korvane::testing
