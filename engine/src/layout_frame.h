// The frame every layout runs in: where its source comes from and what it draws into, given to
// the layout as one explicit run. A layout draws through FaceTarget and reads LayoutSource; a run
// either writes a PDF (from bytes, from a file, or from a document read earlier) or records face
// descriptions.
#pragma once

#include <functional>
#include <optional>

#include "face_canvas.h"
#include "face_recorder.h"
#include "output_document.h"
#include "plicora/engine.h"
#include "source_document.h"

namespace plicora {

using DrawLayout = std::function<void(LayoutSource& source, FaceTarget& target)>;

class LayoutRun {
 public:
  // From bytes into new bytes.
  explicit LayoutRun(SharedBytes source);
  // From an open file (a regular file, read where needed and never whole) to the sink; the
  // descriptor and the sink must outlive the run.
  LayoutRun(int sourceFile, const OutputSink& output);
  // From a document loaded earlier (from `bytes`) into new bytes. The document may be imposed
  // again afterwards: what the run adds to it is emptied when the run ends.
  LayoutRun(SourceDocument& kept, SharedBytes bytes);
  // Recording the faces of the pages of `source` (which stands for `bytes`) into `recorder`;
  // nothing is written.
  LayoutRun(LayoutSource& source, SharedBytes bytes, FaceRecorder& recorder);

  // What a layout with nothing to do returns: the source bytes themselves (for a file, a buffer
  // of the run's own that stands for it). Callers compare the result with it.
  const SharedBytes& unchanged() const { return unchanged_; }
  // Loads the source, for a layout with nothing to do that must still refuse a damaged one.
  void requireReadableSource();
  // Loads the source; a source without pages gives `unchanged()`. Otherwise the layout draws
  // its faces: into a new output document, whose saved bytes are returned (null when the run has
  // a sink, which then received them), or into the recorder (null). The output asks print
  // dialogs for one-sided printing at actual size; a layout that prints two-sided says so while
  // it draws.
  SharedBytes draw(const DrawLayout& layout);

 private:
  SourceDocument& source();
  SharedBytes drawPdf(const DrawLayout& layout);

  SharedBytes unchanged_;
  int sourceFile_ = -1;
  const OutputSink* sink_ = nullptr;
  SourceDocument* kept_ = nullptr;
  LayoutSource* described_ = nullptr;
  FaceRecorder* recorder_ = nullptr;
  std::optional<SourceDocument> loaded_;
};

}  // namespace plicora
