/*
 * Tracks running jobs through weak pointers, so a job ends when its run drops the request.
 */
#include "documents/imposition_jobs.h"

namespace plicora::host {

std::shared_ptr<StopRequest> ImpositionJobs::begin(std::int64_t job) {
  auto source = std::make_shared<StopRequest>(false);
  std::lock_guard lock(mutex_);
  // Ended jobs are swept at each new start, so finished numbers do not pile up.
  std::erase_if(jobs_, [](const auto& entry) { return entry.second.expired(); });
  jobs_[job] = source;
  return source;
}

void ImpositionJobs::stop(std::int64_t job) {
  std::lock_guard lock(mutex_);
  auto found = jobs_.find(job);
  if (found == jobs_.end()) {
    return;
  }
  if (std::shared_ptr<StopRequest> source = found->second.lock()) {
    source->store(true);
  }
}

}  // namespace plicora::host
