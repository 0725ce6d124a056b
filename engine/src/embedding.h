// EMBEDDING source pages into the output document as form XObjects, once per page per output.
#pragma once

#include <qpdf/QPDFObjectHandle.hh>

#include <map>
#include <optional>

#include "face_canvas.h"
#include "flate.h"
#include "output_document.h"
#include "plicora/engine.h"
#include "source_document.h"

namespace plicora {

// The form XObjects of one source's pages in one output built inside it, each made when the page
// is first drawn, so that a run that draws some sheets only reads the pages they show.
class PageForms {
 public:
  PageForms(OutputDocument& output, SourceDocument& source) : output_(output), source_(source) {}

  // The page's form, clipped to its chosen box and stood upright at the origin; none when the
  // page cannot be embedded, so that its place on every sheet stays blank. A page whose
  // resources cannot be read, that has no content stream, whose content cannot be decoded, or
  // whose chosen box has no width or no height has no form.
  const std::optional<QPDFObjectHandle>& form(const LayoutPage& page);

 private:
  OutputDocument& output_;
  SourceDocument& source_;
  FlateJoin join_;
  std::map<std::size_t, std::optional<QPDFObjectHandle>> made_;
};

}  // namespace plicora
