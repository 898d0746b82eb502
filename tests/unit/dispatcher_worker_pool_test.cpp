// The runtime of the asynchronous commands.
#include "app/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "app/dispatcher.h"
#include "support/command_replies.h"

namespace korvane::app {
namespace {

// The only worker is held at the gate while fifty tasks pile up behind it, so the pool's
// destructor is likely to begin with most of them still queued. The count read after the block is
// 50 only if destruction runs the queue to its end instead of dropping it.
TEST(WorkerPool, EveryQueuedTaskRunsBeforeThePoolIsGone) {
  std::atomic<int> runs{0};
  // The gate and the counter are declared outside the block so that they outlive the pool, whose
  // tasks hold references to them.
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
    // With a maximum of one worker, the second task can run only where the first one threw. A
    // higher maximum could let a fresh thread hide the loss of this one.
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
    // Only the starting size is given here, so the test depends on the default maximum being above
    // 2.
    WorkerPool pool(2);
    // Every starting worker waits, as on a hung cloud or the refresh lock.
    for (int i = 0; i < 2; ++i) pool.submit([&] { (void)blocked.pass(); });
    pool.submit([&] {
      // The main thread sets this flag only after its wait on the third task has ended. A task
      // that got going only once the blocked ones were released would therefore find it true and
      // fail here.
      EXPECT_FALSE(blocked_done.load());
      ran.open();
    });
    EXPECT_TRUE(ran.pass()) << "the third task waited behind the blocked ones";
    blocked_done.store(true);
    // The gate has to open before the block ends, since the destructor waits for the blocked
    // tasks.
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
    // The count is read with no wait after the last submit, so growth has to show by the time
    // submit returns. Five blocked tasks bring the pool from 1 thread to 3, and the other two stay
    // queued.
    EXPECT_EQ(pool.thread_count(), 3u);
    blocked.open();
  }
  EXPECT_EQ(runs.load(), 5);
}

// True once `count` reaches `wanted`, false if it does not within the guard.
bool reaches(const std::atomic<int>& count, int wanted);

TEST(WorkerPoolThreads, PrintingTasksRunAFewAtATimeAndNeverHoldTheOthers) {
  testing::Gate printer_answers;
  std::atomic<int> printing{0};
  std::atomic<int> most_at_once{0};
  std::atomic<int> printed{0};
  testing::Gate other_ran;
  {
    // Eight threads would be enough for all six prints and the other command, so a lack of threads
    // cannot be what keeps the prints down to a few at a time.
    WorkerPool pool(1, 8);
    for (int i = 0; i < 6; ++i) {
      pool.submit(
          [&] {
            // fetch_add returns the value before the addition, so the extra 1 makes this task
            // count itself.
            const int now = printing.fetch_add(1) + 1;
            int most = most_at_once.load();
            // Raises the peak without losing a higher one stored by another thread. A failed
            // exchange reloads `most`: with now = 2 and most = 1, if another task stores 3 first,
            // `most` becomes 3 and the loop ends.
            while (now > most && !most_at_once.compare_exchange_weak(most, now)) {
            }
            (void)printer_answers.pass();
            printing.fetch_sub(1);
            printed.fetch_add(1);
          },
          commands::TaskQueue::Printing);
    }
    // Every print waits on the printer; another command still runs.
    pool.submit([&] { other_ran.open(); });
    EXPECT_TRUE(other_ran.pass()) << "a command waited behind the prints";
    // No print has finished yet, which shows that the other command ran beside them and not after
    // them.
    EXPECT_EQ(printed.load(), 0);
    // Prints start on other threads, so the test waits until the full number is inside at once.
    // Opening the gate earlier could let them pass one by one and leave the peak too low for the
    // last check.
    EXPECT_TRUE(reaches(printing, static_cast<int>(WorkerPool::kPrintingTasksAtOnce)));
    printer_answers.open();
  }
  EXPECT_EQ(printed.load(), 6);
  // Equality checks both sides: the limit was reached, and it was not passed while the remaining
  // prints took their turns.
  EXPECT_EQ(most_at_once.load(), static_cast<int>(WorkerPool::kPrintingTasksAtOnce));
}

TEST(WorkerPoolThreads, CloseWaitsForRunningTasksUntilItsDeadlineThenTakesNoMore) {
  testing::Gate finish_first;
  std::atomic<bool> first_done{false};
  WorkerPool pool(2);
  pool.submit([&] {
    (void)finish_first.pass();
    first_done.store(true);
  });
  // Lets the running task end while close waits for it.
  std::jthread opener([&] {
    while (!pool.closing()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The gate opens only once closing() is true. If it opened sooner, the task could end before
    // close began, and the test would not show that close waits.
    finish_first.open();
  });
  // The 60 seconds are only an upper bound, as close can return true as soon as the running task
  // ends.
  EXPECT_TRUE(pool.close(std::chrono::steady_clock::now() + std::chrono::seconds(60)));
  EXPECT_TRUE(first_done.load());

  std::atomic<bool> ran_after_close{false};
  EXPECT_FALSE(pool.submit([&] { ran_after_close.store(true); }));
  EXPECT_FALSE(pool.submit([&] { ran_after_close.store(true); }, commands::TaskQueue::Printing));
  EXPECT_FALSE(ran_after_close.load());
}

TEST(WorkerPoolThreads, ATaskPastTheDeadlineIsLeftRunningAndQueuedPrintsNoLongerWait) {
  testing::Gate printer_answers;
  std::atomic<int> printed{0};
  std::atomic<bool> waiting_print_ran{false};
  testing::Gate waiting_print;
  {
    // The loop below takes every printing turn with a blocked task, so the extra print after it
    // has to wait in the queue even if a worker is free.
    WorkerPool pool(4);
    for (std::size_t i = 0; i < WorkerPool::kPrintingTasksAtOnce; ++i) {
      pool.submit(
          [&] {
            (void)printer_answers.pass();
            printed.fetch_add(1);
          },
          commands::TaskQueue::Printing);
    }
    pool.submit(
        [&] {
          waiting_print_ran.store(true);
          waiting_print.open();
        },
        commands::TaskQueue::Printing);
    EXPECT_FALSE(pool.close(std::chrono::steady_clock::now() + std::chrono::milliseconds(50)))
        << "the blocked prints cannot have ended";
    // The print that waited for its turn is let through to answer.
    EXPECT_TRUE(waiting_print.pass());
    // Still zero, so the waiting print got through while the earlier ones held their turns, not
    // because one of them had finished.
    EXPECT_EQ(printed.load(), 0);
    // close gave up on these tasks but did not end them. The destructor still waits for them, so
    // the gate must open before the block ends, and the full count afterwards shows that they
    // finished.
    printer_answers.open();
  }
  EXPECT_TRUE(waiting_print_ran.load());
  EXPECT_EQ(printed.load(), static_cast<int>(WorkerPool::kPrintingTasksAtOnce));
}

// Starts `allowed` threads, then fails as a system out of threads does.
WorkerPool::ThreadStarter failing_after(int allowed) {
  // The count is shared, so copies of the returned starter draw on one allowance. With allowed =
  // 1, the first call sees 0 and starts a thread, while the second sees 1 and throws.
  auto started = std::make_shared<std::atomic<int>>(0);
  return [started, allowed](WorkerPool::WorkerBody body) {
    if (started->fetch_add(1) >= allowed) {
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    }
    return std::jthread(std::move(body));
  };
}

TEST(WorkerPoolThreads, AWorkerThatCannotStartLeavesTheCallQueuedWithExactlyOneReply) {
  commands::CommandTable table;
  std::atomic<int> runs{0};
  ASSERT_TRUE(commands::register_command(table, "load_communication_staff", [&](const commands::CommandInput&) -> commands::CommandResult {
    runs.fetch_add(1);
    return nlohmann::ordered_json::array({"ana"});
  }));
  commands::AppState state;
  state.database = std::make_unique<database::Database>();
  // The first worker uses up the single permitted start. The maximum of 4 leaves room to grow, so
  // the next submit that needs a thread runs into the failing starter.
  WorkerPool pool(1, 4, {}, failing_after(1));
  testing::Gate busy;
  pool.submit([&] { (void)busy.pass(); });  // the only worker, blocked

  testing::ReplyRecorder recorder;
  shell::ReplySink sink = recorder.sink();
  CommandCall call{"load_communication_staff", commands::CallPayload(std::string(R"({"apiBaseUrl":"https://c.test/api/v1"})"))};
  EXPECT_TRUE(invoke_handler(Dispatcher{table, pool, state}, call, sink));
  // No second worker could start: the call waits, unanswered, for the busy one.
  EXPECT_EQ(recorder.count(), 0u);
  EXPECT_EQ(pool.thread_count(), 1u);

  busy.open();
  ASSERT_TRUE(recorder.wait_for(1));
  ASSERT_TRUE(reaches(runs, 1));
  // Comparing the whole list catches a second reply as well as a wrong one.
  EXPECT_EQ(recorder.replies(), (std::vector<shell::CommandReply>{{true, R"(["ana"])"}}));
}

// The quiet hook (the app hands the heap's free pages back with it).
constexpr std::chrono::milliseconds kQuiet{20};

// Polls every 5 ms for up to 30 seconds. A count above `wanted` also passes, so a test that needs
// an exact number must compare it afterwards.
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

  // The three tasks are submitted back to back, with gaps expected to be far below the 20 ms quiet
  // time, so they form one spell and the hook should run once for all of them.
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
  // Two workers matter here: the first task ends at once and leaves one idle, while the other is
  // held. A hook that looked at a single idle worker would run too early.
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
  // Waits 200 ms, ten times the quiet time, so a hook that ignored the held task would have had
  // time to run.
  std::this_thread::sleep_for(kQuiet * 10);
  EXPECT_EQ(quiet.load(), 0);
  release.open();
  EXPECT_TRUE(reaches(quiet, 1));
}

}  // namespace
}  // namespace korvane::app
