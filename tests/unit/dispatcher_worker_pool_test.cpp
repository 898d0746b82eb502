// The runtime of the asynchronous commands.
#include "app/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

#include "support/command_replies.h"

namespace korvane::app {
namespace {

TEST(WorkerPool, EveryQueuedTaskRunsBeforeThePoolIsGone) {
  std::atomic<int> runs{0};
  testing::Gate gate;
  {
    WorkerPool pool(1, 1);
    pool.submit([&] { (void)gate.pass(); });
    for (int i = 0; i < 50; ++i) pool.submit([&] { runs.fetch_add(1); });
    gate.open();
  }
  EXPECT_EQ(runs.load(), 50);
}

TEST(WorkerPool, AThrowingTaskDoesNotTakeItsWorkerDown) {
  std::atomic<int> runs{0};
  {
    WorkerPool pool(1, 1);
    pool.submit([] { throw std::runtime_error("task failed"); });
    pool.submit([&] { runs.fetch_add(1); });
  }
  EXPECT_EQ(runs.load(), 1);
}

TEST(WorkerPoolThreads, ATaskQueuedWhileEveryWorkerIsBlockedGetsAWorkerOfItsOwn) {
  testing::Gate blocked;
  testing::Gate ran;
  std::atomic<bool> blocked_done{false};
  {
    WorkerPool pool(2);
    // Every starting worker waits, as on a hung cloud or the refresh lock.
    for (int i = 0; i < 2; ++i) pool.submit([&] { (void)blocked.pass(); });
    pool.submit([&] {
      EXPECT_FALSE(blocked_done.load());
      ran.open();
    });
    EXPECT_TRUE(ran.pass()) << "the third task waited behind the blocked ones";
    blocked_done.store(true);
    blocked.open();
  }
}

TEST(WorkerPoolThreads, GrowthStopsAtTheMaximumAndTheRestWaitTheirTurn) {
  testing::Gate blocked;
  std::atomic<int> runs{0};
  {
    WorkerPool pool(1, 3);
    for (int i = 0; i < 5; ++i) {
      pool.submit([&] {
        (void)blocked.pass();
        runs.fetch_add(1);
      });
    }
    EXPECT_EQ(pool.thread_count(), 3u);
    blocked.open();
  }
  EXPECT_EQ(runs.load(), 5);
}

}  // namespace
}  // namespace korvane::app
