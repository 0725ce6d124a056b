// Whole outputs being made that the page may still drop, under the job numbers the page gave
// them: a dropped one stops between two sheets instead of running to its end.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <stop_token>

namespace plicora::host {

// Safe to use from any thread.
class ImpositionJobs {
 public:
  // Begins job `job`, replacing an earlier job of that number; the job lasts while the returned
  // source is held, and its run checks the source's token.
  std::shared_ptr<std::stop_source> begin(std::int64_t job);
  // Asks job `job` to stop; an unknown or ended job is ignored.
  void stop(std::int64_t job);

 private:
  std::mutex mutex_;
  std::map<std::int64_t, std::weak_ptr<std::stop_source>> jobs_;
};

}  // namespace plicora::host
