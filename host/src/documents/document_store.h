// The documents and outputs the host keeps for the page, each under an integer handle.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "plicora/engine.h"

namespace plicora::host {

// One kept PDF: a source the page opened or an output the engine made.
struct KeptDocument {
  SharedBytes bytes;
  // Held by whoever runs the engine on these bytes, so that two engine calls never work on one
  // document at once.
  std::shared_ptr<std::mutex> engineLock = std::make_shared<std::mutex>();
};

// Safe to use from any thread: the preview's output requests may come from another one.
class DocumentStore {
 public:
  // Keeps the document; returns its new handle (1, 2, 3, …; never reused).
  std::int64_t keep(SharedBytes bytes);
  std::optional<KeptDocument> find(std::int64_t handle) const;
  // Forgets the document; an unknown handle is ignored.
  void release(std::int64_t handle);

 private:
  mutable std::mutex mutex_;
  std::map<std::int64_t, KeptDocument> documents_;
  std::int64_t lastHandle_ = 0;
};

}  // namespace plicora::host
