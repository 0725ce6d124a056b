/*
 * Checks the worker pool's threading and shutdown from outside, using atomics, promises and
 * shared_ptr use counts as probes. Tasks record what they did in locals captured by reference,
 * while the test thread keeps the main loop turning until a condition holds. Results are compared
 * only after that wait or after the pool has stopped.
 */
#include "base/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <set>
#include <thread>

#include "base/background_work.h"
#include "service_test_support.h"

namespace plicora::host {
namespace {

// Counts how many of its copies are still alive: a task that holds one shows whether the pool
// has let go of it.
using Token = std::shared_ptr<int>;

TEST(WorkerPoolTest, RunsEveryTaskOnItsWorkersOnly) {
  WorkerPool pool(3);
  std::mutex mutex;
  std::set<std::thread::id> threads;
  std::atomic<int> ran = 0;
  for (int i = 0; i < 50; ++i) {
    pool.post([&] {
      std::lock_guard lock(mutex);
      threads.insert(std::this_thread::get_id());
      ++ran;
    });
  }
  testing::runMainLoopUntil([&] { return ran == 50; });
  // The count reaches 50 while the last task still holds the lock, so stopping first lets the set
  // be read without it.
  pool.stop();
  EXPECT_EQ(ran.load(), 50);
  // Fewer than three is fine, as one quick worker may take many tasks.
  EXPECT_LE(threads.size(), 3u);
  EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
}

TEST(WorkerPoolTest, StoppingWaitsForRunningWorkAndDropsTheRest) {
  WorkerPool pool(1);
  std::promise<void> started;
  std::promise<void> release;
  std::atomic<bool> finished = false;
  pool.post([&] {
    started.set_value();
    release.get_future().wait();
    finished = true;
  });
  // The sole worker is now occupied, so the next task has to queue.
  started.get_future().wait();
  Token queued = std::make_shared<int>(0);
  std::atomic<bool> queuedRan = false;
  pool.post([&queuedRan, token = queued] { queuedRan = true; });
  EXPECT_EQ(queued.use_count(), 2);

  // Stopping blocks until the running task ends, and that task waits for the release below, so
  // stopping on this thread would deadlock.
  std::thread stopper([&] { pool.stop(); });
  // The running task is let go only once the stop has dropped the queued one.
  testing::runMainLoopUntil([&] { return queued.use_count() == 1; });
  release.set_value();
  stopper.join();
  EXPECT_TRUE(finished);
  EXPECT_FALSE(queuedRan);
  EXPECT_EQ(queued.use_count(), 1);

  Token late = std::make_shared<int>(0);
  // After the stop a posted task is discarded at once, taking its token copy with it: the count is
  // back to 1.
  pool.post([token = late] {});
  EXPECT_EQ(late.use_count(), 1);
}

TEST(WorkerPoolTest, BackgroundWorkAnswersOnTheMainThread) {
  WorkerPool pool;
  struct Case {
    std::function<int()> work;
    std::optional<int> value;
    std::string failure;
  };
  // A returned 7 gives a value and an empty failure; a standard exception passes on its message; a
  // thrown int has none, so fixed text is expected.
  const Case cases[] = {
      {[] { return 7; }, 7, ""},
      {[]() -> int { throw std::runtime_error("the file is damaged"); }, std::nullopt,
       "the file is damaged"},
      {[]() -> int { throw 3; }, std::nullopt, "an unexpected error stopped the work"},
  };
  for (const Case& c : cases) {
    std::optional<WorkResult<int>> answer;
    std::thread::id answeredOn;
    runInBackground<int>(pool, c.work, [&](WorkResult<int> result) {
      answer = std::move(result);
      answeredOn = std::this_thread::get_id();
    });
    testing::runMainLoopUntil([&] { return answer.has_value(); });
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->value, c.value);
    EXPECT_EQ(answer->failure, c.failure);
    EXPECT_EQ(answeredOn, std::this_thread::get_id());
  }
}

}  // namespace
}  // namespace plicora::host
