// The documents and outputs the host keeps for the page, each under an integer handle.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "plicora/engine.h"

namespace plicora::host {

// The engine's reading of one kept PDF: read once, on the first engine run that needs it (or
// when the page opens the document), and kept for every later run. One engine run at a time
// works on it.
class EngineSource {
 public:
  explicit EngineSource(SharedBytes bytes, std::unique_ptr<KeptSource> read = nullptr);

  // Runs `work` on the document as read, holding it for this run alone.
  template <typename Work>
  auto run(Work work) {
    std::lock_guard lock(mutex_);
    if (!read_) {
      read_ = std::make_unique<KeptSource>(bytes_);
      heldSize_ = read_->parsedSize();
    }
    return work(*read_);
  }

  // What the document holds in memory: its parsed size once read, its bytes until then.
  std::uint64_t heldSize() const { return heldSize_; }

 private:
  std::mutex mutex_;
  SharedBytes bytes_;
  std::unique_ptr<KeptSource> read_;
  std::atomic<std::uint64_t> heldSize_;
};

// One kept PDF: a source the page opened or an output the engine made.
struct KeptDocument {
  SharedBytes bytes;
  // Held by every engine run on the document until it ends; the document as read is freed with
  // the last holder, after the page released the handle or the store went.
  std::shared_ptr<EngineSource> engine;
};

// Safe to use from any thread: the preview's output requests may come from another one.
class DocumentStore {
 public:
  // Keeps the document, with the engine's reading of it when that has been made already;
  // returns its new handle (1, 2, 3, …; never reused).
  std::int64_t keep(SharedBytes bytes, std::unique_ptr<KeptSource> read = nullptr);
  std::optional<KeptDocument> find(std::int64_t handle) const;
  // Forgets the document; an unknown handle is ignored.
  void release(std::int64_t handle);

 private:
  mutable std::mutex mutex_;
  std::map<std::int64_t, KeptDocument> documents_;
  std::int64_t lastHandle_ = 0;
};

}  // namespace plicora::host
