// EMBEDDING source pages into the output document as form XObjects, once per page per call.
#pragma once

#include <qpdf/QPDFObjectHandle.hh>

#include <optional>
#include <string>
#include <vector>

#include "output_document.h"
#include "plicora/engine.h"
#include "source_document.h"

namespace plicora {

struct EmbeddedSourcePage {
  // The form XObject made from the page; none when the page could not be embedded, so that its
  // place on every sheet stays blank.
  std::optional<QPDFObjectHandle> embedded;
  PageInfo info;
};

// One entry per source page, in page order, into an output built inside the source
// (OutputDocument(source)). Every page's info is read first (a bad source box name or an
// unreadable box fails the whole call); then each page is embedded. A page whose resources
// cannot be read, that has no content stream, whose content cannot be decoded, or whose chosen
// box has no width or no height is left without a form.
std::vector<EmbeddedSourcePage> embedSourcePages(OutputDocument& output, SourceDocument& source,
                                                 const std::string& sourceBox = "media");

}  // namespace plicora
