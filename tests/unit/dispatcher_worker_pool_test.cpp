// The runtime of the asynchronous commands.
#include "app/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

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

// The quiet hook (the app hands the heap's free pages back with it).
constexpr std::chrono::milliseconds kQuiet{20};

// True once `count` reaches `wanted`, false if it does not within the guard.
bool reaches(const std::atomic<int>& count, int wanted) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (count.load() < wanted) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

TEST(WorkerPoolQuiet, RunsOnceAfterEachSpellOfWorkAndNeverBeforeAny) {
  std::atomic<int> quiet{0};
  WorkerPool pool(2, 2, {kQuiet, [&] { quiet.fetch_add(1); }});
  std::this_thread::sleep_for(kQuiet * 10);
  EXPECT_EQ(quiet.load(), 0) << "ran with no work done";

  for (int i = 0; i < 3; ++i) pool.submit([] {});
  ASSERT_TRUE(reaches(quiet, 1));
  std::this_thread::sleep_for(kQuiet * 10);
  EXPECT_EQ(quiet.load(), 1) << "ran again in the same quiet spell";

  pool.submit([] {});
  EXPECT_TRUE(reaches(quiet, 2));
}

TEST(WorkerPoolQuiet, WaitsForTheLastRunningTask) {
  std::atomic<int> quiet{0};
  std::atomic<bool> running{false};
  testing::Gate release;
  WorkerPool pool(2, 2, {kQuiet, [&] {
                           EXPECT_FALSE(running.load()) << "ran while a task was running";
                           quiet.fetch_add(1);
                         }});
  pool.submit([] {});
  pool.submit([&] {
    running.store(true);
    (void)release.pass();
    running.store(false);
  });
  std::this_thread::sleep_for(kQuiet * 10);
  EXPECT_EQ(quiet.load(), 0);
  release.open();
  EXPECT_TRUE(reaches(quiet, 1));
}

}  // namespace
}  // namespace korvane::app
