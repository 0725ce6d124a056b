/*
 * Hands out numbered documents under one mutex, returning copies so that callers work on them
 * without the lock.
 */
#include "documents/document_store.h"

#include <utility>

namespace plicora::host {

// heldSize_ is declared last, so it is set from the members just filled, not from the moved-from
// parameters; with no reading yet it starts at the byte count.
EngineSource::EngineSource(SharedBytes bytes, std::unique_ptr<KeptSource> read)
    : bytes_(std::move(bytes)),
      read_(std::move(read)),
      heldSize_(read_ ? read_->parsedSize() : bytes_->size()) {}

std::int64_t DocumentStore::keep(SharedBytes bytes, std::unique_ptr<KeptSource> read) {
  auto engine = std::make_shared<EngineSource>(bytes, std::move(read));
  std::lock_guard lock(mutex_);
  std::int64_t handle = ++lastHandle_;
  documents_[handle] = KeptDocument{std::move(bytes), std::move(engine)};
  return handle;
}

std::optional<KeptDocument> DocumentStore::find(std::int64_t handle) const {
  std::lock_guard lock(mutex_);
  auto found = documents_.find(handle);
  if (found == documents_.end()) {
    return std::nullopt;
  }
  return found->second;
}

void DocumentStore::release(std::int64_t handle) {
  std::lock_guard lock(mutex_);
  documents_.erase(handle);
}

}  // namespace plicora::host
