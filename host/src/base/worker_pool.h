// A fixed set of worker threads, one per processor core, for work that must not block the main
// loop (file reads and writes, the engine, downloads).
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace plicora::host {

class WorkerPool {
 public:
  // Starts `workers` threads (at least one); by default as many as the processor has cores.
  explicit WorkerPool(unsigned workers = std::thread::hardware_concurrency());
  // Stops the pool (see `stop`).
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Queues `task`; the first free worker runs it. Tasks start in the order they were queued.
  // After `stop`, a task is destroyed without running.
  void post(std::function<void()> task);

  // Destroys the tasks that have not started, in the calling thread, and waits for the running
  // ones to end. Nothing the pool ran outlives this call. Later calls do nothing.
  void stop();

 private:
  void serve();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace plicora::host
