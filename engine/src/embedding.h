// EMBEDDING source pages into the output document as form XObjects, once per page per call.
#pragma once

#include <qpdf/QPDFObjectHandle.hh>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "output_document.h"
#include "plicora/engine.h"
#include "source_document.h"

namespace plicora {

class PageEmbedder;

struct EmbeddedSourcePage {
  // The form XObject made from the page when it is first drawn, so that a run that draws some
  // sheets only reads the pages they show; none when the page cannot be embedded, so that its
  // place on every sheet stays blank. A page whose resources cannot be read, that has no content
  // stream, whose content cannot be decoded, or whose chosen box has no width or no height has
  // no form.
  const std::optional<QPDFObjectHandle>& form() const;

  PageInfo info;
  std::shared_ptr<PageEmbedder> embedder;
  std::size_t index = 0;
  mutable std::optional<std::optional<QPDFObjectHandle>> made;
};

// One entry per source page, in page order, into an output built inside the source, or into one
// of its own for a sheet face alone (OutputDocument(source, sheet)). Every page's info is read at
// once (a bad source box name or an unreadable box fails the whole call); each page is embedded
// once, when first drawn.
std::vector<EmbeddedSourcePage> embedSourcePages(OutputDocument& output, SourceDocument& source,
                                                 const std::string& sourceBox = "media");

}  // namespace plicora
