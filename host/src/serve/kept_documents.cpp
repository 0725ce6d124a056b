/*
 * Keeps a list in order of use and an index by handle in step. Keeping or finding a document puts
 * it at the front, the limits drop from the back, and every removal goes through one method that
 * also corrects the byte total.
 */
#include "serve/kept_documents.h"

#include <glib.h>

#include <utility>

namespace plicora::host {

std::string KeptDocuments::newHandle() {
  g_autofree char* handle = g_uuid_string_random();
  return handle;
}

void KeptDocuments::keep(const std::string& handle, SharedBytes source,
                         std::shared_ptr<EngineSource> engine) {
  release(handle);
  if (!engine) {
    engine = std::make_shared<EngineSource>(source);
  }
  // Stored with the entry, so that drop subtracts exactly what was added here.
  const std::uint64_t held = engine->heldSize();
  bytes_ += held;
  entries_.push_front({handle, {std::move(source), std::move(engine)}, held});
  byHandle_[handle] = entries_.begin();
  while (entries_.size() > 1 && (entries_.size() > limits_.documents || bytes_ > limits_.bytes)) {
    drop(std::prev(entries_.end()));
  }
}

std::optional<KeptDocument> KeptDocuments::find(const std::string& handle) {
  auto found = byHandle_.find(handle);
  if (found == byHandle_.end()) {
    return std::nullopt;
  }
  // Splicing moves the node without invalidating its iterator, so the index stays right.
  entries_.splice(entries_.begin(), entries_, found->second);
  return found->second->document;
}

void KeptDocuments::release(const std::string& handle) {
  auto found = byHandle_.find(handle);
  if (found != byHandle_.end()) {
    drop(found->second);
  }
}

void KeptDocuments::drop(Entries::iterator entry) {
  bytes_ -= entry->held;
  // The index goes first: the handle it is looked up by lives in the entry.
  byHandle_.erase(entry->handle);
  entries_.erase(entry);
}

}  // namespace plicora::host
