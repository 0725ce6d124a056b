// Slow work (file reads, the engine, downloads) runs on the worker pool; its result returns to
// the main loop.
#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "base/main_thread.h"
#include "base/worker_pool.h"

namespace plicora::host {

// The result of background work, or the message of the exception that ended it.
template <typename T>
struct WorkResult {
  std::optional<T> value;
  std::string failure;
};

// Runs `work` on a worker of `pool`, then `done` with its result on the main thread. Exceptions
// carry the message the user reads, so it is kept unchanged. Work that the pool drops when it
// stops never calls `done`; `done` is then destroyed unrun.
template <typename T>
void runInBackground(WorkerPool& pool, std::function<T()> work,
                     std::function<void(WorkResult<T>)> done) {
  pool.post([work = std::move(work), done = std::move(done)]() mutable {
    WorkResult<T> result;
    try {
      result.value = work();
    } catch (const std::exception& error) {
      result.failure = error.what();
    } catch (...) {
      result.failure = "an unexpected error stopped the work";
    }
    runOnMainThread([done = std::move(done), result = std::move(result)]() mutable {
      done(std::move(result));
    });
  });
}

}  // namespace plicora::host
