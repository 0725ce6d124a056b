/*
 * Reads the document's page boxes at the first request for a box name and answers repeats from
 * read_.
 */
#include "document_pages.h"

#include "page_boxes.h"

namespace plicora {

std::vector<LayoutPage> DocumentPages::pages(const std::string& sourceBox) {
  auto found = read_.find(sourceBox);
  if (found != read_.end()) {
    return found->second;
  }
  std::vector<LayoutPage> pages;
  pages.reserve(document_->pages().size());
  for (const SourcePage& page : document_->pages()) {
    pages.push_back({readPageInfo(page, sourceBox), pages.size()});
  }
  // Stored only once every page is read, so an exception leaves no partial entry.
  return read_.emplace(sourceBox, pages).first->second;
}

}  // namespace plicora
