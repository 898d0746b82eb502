// The data folder's lock on a real file system: one holder at a time, given
// up with its holder, and never handed down to a program the app starts.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>

#include "platform/instance_lock.h"
#include "support/child_process.h"

namespace korvane::platform {
namespace {

TEST(InstanceLock, OneHolderPerFolderUntilItGoes) {
  testing::TempFolder folder;
  std::optional<InstanceLock> first;
  {
    auto taken = lock_data_folder(folder.path());
    ASSERT_TRUE(taken) << taken.error();
    first.emplace(std::move(*taken));
  }
  // The lock belongs to the open file: a second open is refused, in this
  // process as in any other.
  auto second = lock_data_folder(folder.path());
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error(), kAlreadyRunningMessage);

  // A moved lock is still the one lock.
  InstanceLock moved = std::move(*first);
  first.reset();
  EXPECT_FALSE(lock_data_folder(folder.path()));

  {
    InstanceLock gone = std::move(moved);
  }
  EXPECT_TRUE(lock_data_folder(folder.path()));
}

TEST(InstanceLock, AProgramStartedByTheHolderDoesNotKeepTheFolderLocked) {
  testing::TempFolder folder;
  auto held = std::make_optional(lock_data_folder(folder.path()).value());
  // Like the web engine's helper processes: started from the app, and
  // outliving the app's hold on the folder.
  int ready[2];
  int started[2];  // closed by the exec itself: reading it to its end waits for the helper's start
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe2(started, O_CLOEXEC), 0);
  const pid_t helper = ::fork();
  ASSERT_GE(helper, 0);
  if (helper == 0) {
    ::close(ready[1]);
    ::dup2(ready[0], 0);
    ::execl("/bin/sh", "sh", "-c", "read line", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(ready[0]);
  ::close(started[1]);
  char byte = 0;
  ASSERT_EQ(::read(started[0], &byte, 1), 0);
  ::close(started[0]);
  held.reset();
  EXPECT_TRUE(lock_data_folder(folder.path())) << "the helper inherited the lock";
  ::close(ready[1]);
  int status = 0;
  ::waitpid(helper, &status, 0);
}

TEST(InstanceLock, AFolderThatIsNotThereIsTheSystemsMessage) {
  testing::TempFolder folder;
  auto lock = lock_data_folder(folder.path() / "missing");
  ASSERT_FALSE(lock);
  EXPECT_EQ(lock.error(), "No such file or directory");
}

}  // namespace
}  // namespace korvane::platform
