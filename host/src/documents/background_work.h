// Slow work (file reads, the engine) runs on a worker thread; its result returns to the main loop.
#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "app/main_thread.h"

namespace plicora::host {

// The result of background work, or the message of the exception that ended it.
template <typename T>
struct WorkResult {
  std::optional<T> value;
  std::string failure;
};

// Runs `work` on its own thread, then `done` with its result on the main thread. Exceptions
// carry the message the user reads, so it is kept unchanged.
template <typename T>
void runInBackground(std::function<T()> work, std::function<void(WorkResult<T>)> done) {
  std::thread([work = std::move(work), done = std::move(done)]() mutable {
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
  }).detach();
}

}  // namespace plicora::host
