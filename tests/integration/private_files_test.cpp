// The app-data folder and the store are the user's alone, whatever the
// umask: other local users must not read the device and hotel ids or the
// outbox.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "app/setup_app.h"
#include "database/outbox_queue.h"
#include "shell/shell_config.h"
#include "support/child_process.h"
#include "support/legacy_store_fixture.h"
#include "support/memory_vault.h"

namespace korvane::app {
namespace {

// Uses lstat, so a symbolic link would report its own mode and not its target's. The 07777 mask
// keeps the set-id and sticky bits, so 0700 matches only when those are clear too.
mode_t mode_of(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

class PrivateFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The umask belongs to the whole process, so TearDown must put the old one back. With 0
    // nothing is masked: a file created with 0666 stays 0666, and a 0600 result cannot be the
    // umask's doing.
    previous_umask_ = ::umask(0);  // as permissive as it gets
    data_home_ = folder_.path() / "data-home";
    ::setenv("XDG_DATA_HOME", data_home_.c_str(), 1);
    state_.vault = std::make_unique<testing::MemoryVault>();
  }
  void TearDown() override { ::umask(previous_umask_); }

  std::filesystem::path app_folder() const { return data_home_ / std::string(shell::IDENTIFIER); }
  std::filesystem::path store() const { return app_folder() / std::string(STORE_FILE_NAME); }

  // A write, so the engine's side files exist.
  void write_something() {
    const nlohmann::json payload = {{"qrCode", "A-1"}};
    // Needs a successful setup_app first, since it dereferences the database held by state_.
    ASSERT_TRUE(database::enqueue_operation(
        *state_.database, {"op-1", "prop-1", "user-1", "ASSET", "asset-1", "ASSET_CHECK_OUT", payload}));
  }

  testing::TempFolder folder_;
  std::filesystem::path data_home_;
  commands::AppState state_;
  mode_t previous_umask_ = 0;
};

TEST_F(PrivateFiles, AFreshFolderAndStoreAreOwnerOnly) {
  ASSERT_TRUE(setup_app(state_));
  write_something();
  EXPECT_EQ(mode_of(data_home_), 0700u);  // created missing, as the XDG rules ask
  EXPECT_EQ(mode_of(app_folder()), 0700u);
  EXPECT_EQ(mode_of(store()), 0600u);
  // state_ still holds the store open here. SQLite normally removes both side files when the last
  // connection closes, so they have to be checked before that.
  for (const char* suffix : {"-wal", "-shm"}) {
    std::filesystem::path side = store();
    side += suffix;
    ASSERT_TRUE(std::filesystem::exists(side)) << side;
    EXPECT_EQ(mode_of(side), 0600u) << side;
  }
}

TEST_F(PrivateFiles, AFolderAndStoreLeftOpenByAnEarlierVersionAreClosed) {
  std::filesystem::create_directories(app_folder());
  ::chmod(app_folder().c_str(), 0777);
  testing::create_version2_store(store(), "3f2e1d0c-9b8a-4c7d-8e6f-5a4b3c2d1e0f");
  std::filesystem::path wal = store();
  wal += "-wal";
  // An empty log file made by hand, so that its mode can be loosened before the set-up opens the
  // store.
  std::ofstream(wal).close();
  ::chmod(store().c_str(), 0666);
  ::chmod(wal.c_str(), 0666);

  ASSERT_TRUE(setup_app(state_));
  EXPECT_EQ(mode_of(app_folder()), 0700u);
  EXPECT_EQ(mode_of(store()), 0600u);
  EXPECT_EQ(mode_of(wal), 0600u);
}

TEST_F(PrivateFiles, AFileWhereTheFolderShouldBeFailsTheSetUp) {
  std::filesystem::create_directories(data_home_);
  // A plain file takes the folder's path, and the set-up must pass on the system's own error text.
  std::ofstream(app_folder()).close();
  const auto setup = setup_app(state_);
  ASSERT_FALSE(setup);
  EXPECT_EQ(setup.error().message, std::make_error_code(std::errc::not_a_directory).message());
}

}  // namespace
}  // namespace korvane::app
