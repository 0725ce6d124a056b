/*
 * Runs queued tasks on a fixed set of threads that share one queue and one stop flag, both guarded
 * by the mutex. Posting wakes one thread, which takes the oldest task. Stopping sets the flag,
 * wakes all threads and joins them.
 */
#include "base/worker_pool.h"

#include <algorithm>
#include <utility>

namespace plicora::host {

WorkerPool::WorkerPool(unsigned workers) {
  const unsigned count = std::max(workers, 1u);
  threads_.reserve(count);
  for (unsigned i = 0; i < count; ++i) {
    threads_.emplace_back([this] { serve(); });
  }
}

WorkerPool::~WorkerPool() {
  stop();
}

void WorkerPool::post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    if (!stopping_) {
      queue_.push_back(std::move(task));
      wake_.notify_one();
      return;
    }
  }
  // Destroyed here, outside the lock: what the task owns may answer as it goes.
  task = nullptr;
}

void WorkerPool::stop() {
  std::deque<std::function<void()>> unstarted;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    unstarted.swap(queue_);
  }
  wake_.notify_all();
  // Cleared after the lock is released: a destroyed task may run code that posts again, which
  // would otherwise deadlock.
  unstarted.clear();
  for (std::thread& thread : threads_) {
    if (thread.joinable()) {
      thread.join();
    }
  }
}

void WorkerPool::serve() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_) {
        return;
      }
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    // Runs without the lock, so other workers can take tasks meanwhile.
    task();
  }
}

}  // namespace plicora::host
