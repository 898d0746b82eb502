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
    WorkerPool pool(1);
    pool.submit([&] { (void)gate.pass(); });
    for (int i = 0; i < 50; ++i) pool.submit([&] { runs.fetch_add(1); });
    gate.open();
  }
  EXPECT_EQ(runs.load(), 50);
}

TEST(WorkerPool, AThrowingTaskDoesNotTakeItsWorkerDown) {
  std::atomic<int> runs{0};
  {
    WorkerPool pool(1);
    pool.submit([] { throw std::runtime_error("task failed"); });
    pool.submit([&] { runs.fetch_add(1); });
  }
  EXPECT_EQ(runs.load(), 1);
}

}  // namespace
}  // namespace korvane::app
