// The pages of a source document as the layouts place them, read from their page dictionaries.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "face_canvas.h"
#include "source_document.h"

namespace plicora {

class DocumentPages : public LayoutSource {
 public:
  // The document must outlive this.
  explicit DocumentPages(SourceDocument& document) : document_(&document) {}

  // The boxes are read once per box name and kept.
  std::vector<LayoutPage> pages(const std::string& sourceBox) override;
  std::size_t pageCount() const override { return document_->pages().size(); }
  // The same pages, from the same bytes read again.
  void rebind(SourceDocument& document) { document_ = &document; }

 private:
  SourceDocument* document_;
  std::map<std::string, std::vector<LayoutPage>> read_;
};

}  // namespace plicora
