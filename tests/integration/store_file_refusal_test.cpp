// What the real executable does with what it finds at the store's path: no
// store starts a new workstation; a store file that is empty, unreadable, not
// ours or a symbolic link (or whose side file is one) stops the start with
// exit status 101 and a sentence naming the file and what to do, and every
// file is left byte for byte as it was.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

#include "support/child_process.h"
#include "support/legacy_store_fixture.h"
#include "support/test_session.h"

namespace korvane::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Starts the built application once for each prepared folder state and judges it from outside, by
// its exit status, its error output and the files it leaves. Each table entry arranges a folder
// and gives the refusal expected for it, or none when the app should start afresh. Around each
// refused start, the entries of the store folder and of a neighbouring folder for link targets are
// recorded and compared, so a changed file, an added side file or a followed link shows up. The
// expected sentences contain full paths, so they are built from the same resolved folder that the
// app is given.
constexpr std::string_view kIdentifier = "com.tavorendiquist.korvane.erp";
constexpr std::string_view kStoreName = "vardeliqo-desktop.sqlite3";
constexpr std::string_view kSetupFailed = "Failed to setup app: error encountered during setup hook: ";
constexpr std::string_view kDevice = "6c1d2e3f-4a5b-4c6d-8e7f-9a0b1c2d3e4f";

bool in_test_session() {
  // getenv gives a null pointer for an unset variable, and a string_view must not be built from
  // null, so that test comes first.
  const char* marker = std::getenv("KORVANE_TEST_SECRET_SERVICE");
  return marker != nullptr && std::string_view(marker) == "1" && std::getenv("DISPLAY") != nullptr;
}

std::string damaged(const fs::path& store) {
  // Has to match the app's wording character for character, since it is searched for in the error
  // output. It names both the store file and the folder to move it out of.
  return "This workstation's local data file is empty or damaged and was left as it is: " + store.string() +
         ". Restore it from a backup, or move it out of " + store.parent_path().string() +
         " (with the files beside it whose names begin with vardeliqo-desktop.sqlite3) to start this workstation "
         "afresh; anything it held that was not yet sent is then lost.";
}

std::string linked(const fs::path& link, const fs::path& folder) {
  // The link may be the store itself or one of its side files, so it is passed separately from the
  // folder.
  return "A file of this workstation's local data is a symbolic link, which is not followed, and was left as it "
         "is: " +
         link.string() + ". Put the data file itself in " + folder.string() +
         ", or move the link out of that folder to start this workstation afresh.";
}

std::string file_bytes(const fs::path& file) {
  // Binary mode and stream buffer iterators keep each byte, including white space and line ends. A
  // file that cannot be opened reads as empty.
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every entry of `folder` whose name begins with `prefix`, as what it is: a
// link and its target, or a file and its bytes.
std::map<std::string, std::string> entries(const fs::path& folder, std::string_view prefix) {
  // Sorted by name, so two snapshots compare equal whatever order the directory is listed in.
  std::map<std::string, std::string> found;
  std::error_code error;
  // With an error code, a folder that cannot be listed gives an empty map instead of an exception.
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    // The store's name as prefix also takes in its -wal and -shm files; an empty prefix takes in
    // each entry.
    if (!name.starts_with(prefix)) continue;
    // Has to come before the test for a regular file, which follows links and would record a link
    // to a real store as a plain file.
    if (entry.is_symlink()) {
      found[name] = "link to " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      found[name] = "file " + file_bytes(entry.path());
    } else {
      found[name] = "other";
    }
  }
  return found;
}

void write_file(const fs::path& file, std::string_view bytes) {
  // The temporary stream closes at the end of this statement, so the bytes are written before the
  // app starts. An existing file is replaced.
  std::ofstream(file, std::ios::binary) << bytes;
}

// A store of an older build, closed cleanly.
void write_store(const fs::path& file) { create_version2_store(file, kDevice); }

// One row of the table below. Both functions get the same two folders, so the expected sentence
// can name the very path that was arranged.
struct StoreState {
  const char* label;
  // Arranges the application's folder; `outside` is a folder beside it for
  // link targets.
  std::function<void(const fs::path& folder, const fs::path& outside)> arrange;
  // The sentence of the refusal, or nullopt when the app starts afresh.
  std::function<std::optional<std::string>(const fs::path& folder, const fs::path& outside)> refusal;
};

TEST(StoreFileAtStartup, EachStoreStateStartsAfreshOrIsRefusedWithEveryFileLeftAsItWas) {
  KORVANE_REQUIRE_TEST_SESSION(in_test_session(), "a display and the private Secret Service");
  const auto store = [](const fs::path& folder) { return folder / kStoreName; };
  const auto side = [](const fs::path& folder, const char* suffix) {
    return folder / (std::string(kStoreName) + suffix);
  };
  // The functions hold store and side by reference, which works because both are declared earlier
  // in this scope and outlive the table.
  const std::vector<StoreState> states = {
      {"no store file (a first start, or a folder reset)", [](const fs::path&, const fs::path&) {},
       [](const fs::path&, const fs::path&) { return std::nullopt; }},
      {"an empty store file", [&](const fs::path& folder, const fs::path&) { write_file(store(folder), ""); },
       [&](const fs::path& folder, const fs::path&) { return damaged(store(folder)); }},
      {"a store file of other bytes",
       [&](const fs::path& folder, const fs::path&) {
         // 3014 bytes, well beyond SQLite's 100-byte header, so the file is refused for its
         // content and not for being too short.
         write_file(store(folder), std::string(3000, 'x') + "not a database");
       },
       [&](const fs::path& folder, const fs::path&) { return damaged(store(folder)); }},
      {"an SQLite file without tables",
       [&](const fs::path& folder, const fs::path&) {
         auto db = connect(store(folder));
         // Setting the version makes SQLite write its header, so the file is a valid, non-empty
         // database that merely has no tables.
         exec(db.get(), "PRAGMA user_version = 7");
       },
       [&](const fs::path& folder, const fs::path&) { return damaged(store(folder)); }},
      {"the schema without its device row",
       [&](const fs::path& folder, const fs::path&) {
         write_store(store(folder));
         // This connection closes when the function returns, before the snapshot is taken and the
         // app starts.
         auto db = connect(store(folder));
         exec(db.get(), "DELETE FROM desktop_device");
       },
       [&](const fs::path& folder, const fs::path&) { return damaged(store(folder)); }},
      {"a symbolic link to a missing path",
       [&](const fs::path& folder, const fs::path& outside) {
         // The target is not created. A check that follows links would find no file here and take
         // this for a first start.
         fs::create_symlink(outside / "elsewhere.sqlite3", store(folder));
       },
       [&](const fs::path& folder, const fs::path&) { return linked(store(folder), folder); }},
      {"a symbolic link to a real store",
       [&](const fs::path& folder, const fs::path& outside) {
         // The target is a complete store, so the link is the only reason to refuse it.
         write_store(outside / "elsewhere.sqlite3");
         fs::create_symlink(outside / "elsewhere.sqlite3", store(folder));
       },
       [&](const fs::path& folder, const fs::path&) { return linked(store(folder), folder); }},
      {"a store whose log is a symbolic link",
       [&](const fs::path& folder, const fs::path& outside) {
         write_store(store(folder));
         // The store itself is intact; the refusal must name the log, not the store.
         fs::create_symlink(outside / "elsewhere.sqlite3-wal", side(folder, "-wal"));
       },
       [&](const fs::path& folder, const fs::path&) { return linked(side(folder, "-wal"), folder); }},
      {"a store whose shared memory file is a symbolic link",
       [&](const fs::path& folder, const fs::path& outside) {
         write_store(store(folder));
         // Known bytes at the target make a write through the link visible in the comparison of
         // the outside folder.
         write_file(outside / "elsewhere.sqlite3-shm", "kept");
         fs::create_symlink(outside / "elsewhere.sqlite3-shm", side(folder, "-shm"));
       },
       [&](const fs::path& folder, const fs::path&) { return linked(side(folder, "-shm"), folder); }},
  };

  for (const StoreState& state : states) {
    SCOPED_TRACE(state.label);
    // A new folder for each state, so nothing the app or an earlier state left behind reaches the
    // next one.
    TempFolder home;
    const fs::path data_home = home.path() / "data";
    const fs::path outside = home.path() / "outside";
    // As the app names it: the folder with every link on its way resolved.
    fs::create_directories(data_home / kIdentifier);
    fs::create_directories(outside);
    // canonical needs an existing path, so it comes after the folders are created.
    const fs::path folder = fs::canonical(data_home / kIdentifier);
    state.arrange(folder, outside);
    // A fatal assertion in a helper called by arrange only leaves that helper, so the failure is
    // checked here before the app is started on a half-built state.
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    // Taken after arranging and before the start, so later differences come from the app's run.
    const auto store_before = entries(folder, kStoreName);
    const auto outside_before = entries(outside, "");

    // XDG_DATA_HOME makes the app look for its data under this state's folder.
    ChildProcess app(KORVANE_EXECUTABLE, {},
                     {{"XDG_DATA_HOME", data_home.string()},
                      {"WEBKIT_INSPECTOR_SERVER", std::nullopt},
                      {"KORVANE_CLOSE_DIALOG_AFTER_MS", "300"}});
    ASSERT_TRUE(app.started());
    const std::optional<std::string> refusal = state.refusal(folder, outside);
    if (!refusal) {
      // A new workstation: the store is made with its identity, and the app runs on.
      EXPECT_TRUE(eventually(
          [&] {
            if (!fs::exists(store(folder))) return false;
            auto db = connect(store(folder));
            // The app may be writing its new store at this moment; waiting up to a second for the
            // lock avoids failing at once.
            sqlite3_busy_timeout(db.get(), 1000);
            sqlite3_stmt* stmt = nullptr;
            bool found = false;
            // While the table does not exist yet, preparing the query fails; that counts as not
            // ready and the poll tries again.
            if (sqlite3_prepare_v2(db.get(), "SELECT COUNT(*) FROM desktop_device", -1, &stmt, nullptr) == SQLITE_OK &&
                sqlite3_step(stmt) == SQLITE_ROW) {
              found = sqlite3_column_int(stmt, 0) == 1;
            }
            // Also right after a failed prepare, since finalizing a null statement does nothing.
            // It has to happen before the connection closes.
            sqlite3_finalize(stmt);
            return found;
          },
          30s))
          << app.standard_error();
      // The identity may be stored just before a late failure, so the app must still be running a
      // little later.
      EXPECT_FALSE(app.wait_for_exit(300ms).has_value()) << "the app ended by itself: " << app.standard_error();
      // This app would not end by itself, so it is killed and waited for before its folder goes
      // away. The file comparison is skipped, because a fresh start is meant to create files.
      app.send_signal(SIGKILL);
      app.wait_for_exit(10s);
      continue;
    }

    const auto status = app.wait_for_exit(60s);
    // No status means either a timeout or death by a signal; the message tells them apart.
    ASSERT_TRUE(status.has_value()) << "the app did not end by itself"
                                    << (app.signalled() ? " (it died from a signal)" : "") << ": "
                                    << app.standard_error();
    EXPECT_EQ(*status, 101);
    // The line break after the sentence makes sure nothing follows it on that line, while other
    // output may stand before or after.
    EXPECT_NE(app.standard_error().find(std::string(kSetupFailed) + *refusal + "\n"), std::string::npos)
        << app.standard_error();
    // Names are compared as well as contents, so a side file that the app created next to the
    // store fails this too.
    EXPECT_EQ(entries(folder, kStoreName), store_before) << "the store's files were changed";
    EXPECT_EQ(entries(outside, ""), outside_before) << "a link was followed";
  }
}

}  // namespace
}  // namespace korvane::testing
