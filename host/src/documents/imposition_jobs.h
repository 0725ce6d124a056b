// Whole outputs being made that the page may still drop, under the job numbers the page gave
// them: a dropped one stops between two sheets instead of running to its end.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "plicora/engine.h"

namespace plicora::host {

// Safe to use from any thread.
class ImpositionJobs {
 public:
  // Begins job `job`, replacing an earlier job of that number; the job lasts while the returned
  // request is held, and its run checks the request.
  std::shared_ptr<StopRequest> begin(std::int64_t job);
  // Asks job `job` to stop; an unknown or ended job is ignored.
  void stop(std::int64_t job);

 private:
  std::mutex mutex_;
  std::map<std::int64_t, std::weak_ptr<StopRequest>> jobs_;
};

}  // namespace plicora::host
