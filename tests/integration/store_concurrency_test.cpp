// Many threads on the one store at once: queueing, listing, recording
// conflicts and reading the status. Nothing may be lost, nothing may hang,
// and every consistent read must add up.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <thread>

#include "common/json_reader.h"
#include "database/conflict_store.h"
#include "database/desktop_status.h"
#include "database/outbox_queue.h"
#include "store_fixture.h"

namespace korvane::database {
namespace {

constexpr int kQueueingThreads = 4;
constexpr int kChangesPerThread = 60;
constexpr int kConflictThreads = 2;
constexpr int kReadingThreads = 2;

// Ids handed from the queueing threads to the conflict threads.
class IdQueue {
 public:
  void push(std::string id) {
    {
      // The inner scope releases the mutex before the notify, so the woken thread does not at once
      // block on it.
      std::lock_guard guard(mutex_);
      ids_.push_back(std::move(id));
    }
    ready_.notify_one();
  }
  void close() {
    {
      // Set under the mutex. Otherwise a consumer could check the condition, miss the notify and
      // then wait for good.
      std::lock_guard guard(mutex_);
      closed_ = true;
    }
    ready_.notify_all();
  }
  std::optional<std::string> pop() {
    std::unique_lock lock(mutex_);
    // The condition is checked again after each wake-up, which covers spurious ones and an id that
    // another consumer took first.
    ready_.wait(lock, [&] { return closed_ || !ids_.empty(); });
    // Ids still queued at close() are handed out first; the empty result comes only when the queue
    // is both closed and drained.
    if (ids_.empty()) return std::nullopt;
    std::string id = std::move(ids_.front());
    ids_.pop_front();
    return id;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::string> ids_;
  bool closed_ = false;
};

class ConcurrentStore : public testing::StoreTest {};

TEST_F(ConcurrentStore, QueueingListingConflictsAndStatusAtOnceLoseNothing) {
  IdQueue to_refuse;
  std::atomic<int> queueing_left{kQueueingThreads};
  std::atomic<bool> done{false};
  std::atomic<int> failures{0};
  std::mutex errors_mutex;
  std::vector<std::string> errors;
  // Counts each failure but keeps the text of the first five, so a broken store does not flood the
  // output.
  auto note = [&](const std::string& error) {
    ++failures;
    std::lock_guard guard(errors_mutex);
    if (errors.size() < 5) errors.push_back(error);
  };

  // Declared after the data the threads use, so it is destroyed first and its joins happen while
  // that data still exists.
  std::vector<std::jthread> threads;
  for (int t = 0; t < kQueueingThreads; ++t) {
    // The thread number is captured by value, because the loop variable changes while the threads
    // run.
    threads.emplace_back([&, t] {
      for (int i = 0; i < kChangesPerThread; ++i) {
        const std::string id = "op-" + std::to_string(t) + "-" + std::to_string(i);
        const nlohmann::json payload = {{"thread", t}, {"index", i}};
        auto queued = enqueue_operation(db(), NewOutboxOperation{id, "prop-1", "user-1", "POS_ORDER", id,
                                                                 "POS_ORDER_CREATE", payload});
        if (!queued) note(queued.error());
        // Pushed only after the enqueue has returned, so a conflict thread never looks for an
        // operation that is not stored yet.
        if (i % 3 == 0) to_refuse.push(id);
      }
      // The last queueing thread to finish closes the queue. The others have made all their pushes
      // by then, so none comes after close().
      if (--queueing_left == 0) to_refuse.close();
    });
  }
  for (int t = 0; t < kConflictThreads; ++t) {
    threads.emplace_back([&] {
      while (auto id = to_refuse.pop()) {
        auto recorded = record_conflict(db(), *id, "REFUSED", "Refused while busy.");
        if (!recorded) note(recorded.error());
      }
    });
  }
  for (int t = 0; t < kReadingThreads; ++t) {
    threads.emplace_back([&] {
      std::size_t last_listed = 0;
      std::int64_t last_total = 0;
      while (!done) {
        auto listed = list_outbox(db());
        if (!listed) {
          note(listed.error());
        } else {
          // Nothing is ever removed here, so the queue only grows.
          if (listed->size() < last_listed) note("the outbox shrank");
          last_listed = listed->size();
        }
        auto status = read_desktop_status(db());
        if (!status) {
          note(status.error());
        } else {
          // A conflict moves an operation from one count to the other and leaves the sum alone.
          // The sum could dip only if the two counts came from different moments.
          const std::int64_t total = status->pending_operations + status->conflicts;
          if (total < last_total) note("pending + conflicts went down");
          last_total = total;
        }
      }
    });
  }

  // The writers end on their own; the readers once the writers have.
  for (int t = 0; t < kQueueingThreads + kConflictThreads; ++t) threads[static_cast<std::size_t>(t)].join();
  done = true;
  // Destroying a jthread joins it, so the readers have ended before the final counts are taken.
  threads.clear();

  EXPECT_EQ(failures.load(), 0) << (errors.empty() ? "" : errors.front());

  constexpr int kTotal = kQueueingThreads * kChangesPerThread;
  // Rounded up, as index 0 is refused too: (60 + 2) / 3 = 20 per thread, 80 of the 240 in all.
  constexpr int kRefused = kQueueingThreads * ((kChangesPerThread + 2) / 3);
  auto listed = list_outbox(db());
  ASSERT_TRUE(listed) << listed.error();
  ASSERT_EQ(listed->size(), static_cast<std::size_t>(kTotal));
  std::set<std::string> ids;
  int conflicted = 0;
  for (const OutboxOperation& operation : *listed) {
    ids.insert(operation.operation_id);
    const auto payload = common::read_json(operation.payload.text());
    ASSERT_TRUE(payload);
    // For "op-2-17", substr(3) is "2-17" and stoi stops at the dash, giving 2. A payload stored
    // under another operation's id would show here.
    EXPECT_EQ((*payload)["thread"].get<int>(), std::stoi(operation.operation_id.substr(3)));
    if (operation.status == "CONFLICT") {
      ++conflicted;
      // One attempt means the conflict was recorded once, with no second thread handling the same
      // id.
      EXPECT_EQ(operation.attempts, 1) << operation.operation_id;
    } else {
      EXPECT_EQ(operation.status, "PENDING");
    }
  }
  // The set drops duplicates, so a full count proves that the 240 rows are 240 different
  // operations.
  EXPECT_EQ(ids.size(), static_cast<std::size_t>(kTotal));
  EXPECT_EQ(conflicted, kRefused);

  auto status = read_desktop_status(db());
  ASSERT_TRUE(status) << status.error();
  EXPECT_EQ(status->pending_operations, kTotal - kRefused);
  EXPECT_EQ(status->conflicts, kRefused);
}

}  // namespace
}  // namespace korvane::database
