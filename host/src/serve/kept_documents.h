// The documents that pages opened on the local server, kept under handles so that a change of
// settings sends a handle instead of the whole document again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "documents/document_store.h"
#include "plicora/engine.h"

namespace plicora::host {

// How much the server keeps at most: documents, and what they hold in memory as read.
struct KeptDocumentLimits {
  std::size_t documents = 8;
  std::uint64_t bytes = 1ull << 30;
};

// Opened documents under handles, the least recently used dropped first once there are more, or
// more held in memory (their parsed size: EngineSource::heldSize), than the limits allow; the
// newest document is always kept. Each is kept as the engine read it, and its engine runs one
// request at a time. A document being imposed stays alive in its run after it is dropped here. Used
// on the main thread.
class KeptDocuments {
 public:
  explicit KeptDocuments(KeptDocumentLimits limits = {}) : limits_(limits) {}

  // A new handle, not given before.
  static std::string newHandle();
  // Keeps `source` under `handle`, as `engine` read it (read on its first use when null),
  // dropping the least recently used beyond the limits.
  void keep(const std::string& handle, SharedBytes source,
            std::shared_ptr<EngineSource> engine = nullptr);
  // The document under `handle`, now the most recently used; none once it is dropped or released.
  std::optional<KeptDocument> find(const std::string& handle);
  // Drops the document under `handle`, if it is still kept.
  void release(const std::string& handle);

  std::size_t count() const { return entries_.size(); }
  // What the kept documents hold in memory, as counted when each was kept.
  std::uint64_t heldBytes() const { return bytes_; }

 private:
  struct Entry {
    std::string handle;
    KeptDocument document;
    std::uint64_t held = 0;
  };
  using Entries = std::list<Entry>;

  void drop(Entries::iterator entry);

  KeptDocumentLimits limits_;
  // The most recently used first.
  Entries entries_;
  std::unordered_map<std::string, Entries::iterator> byHandle_;
  std::uint64_t bytes_ = 0;
};

}  // namespace plicora::host
