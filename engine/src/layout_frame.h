// The frame every layout runs in: where its source comes from, where its output goes and which
// of its sheets it makes, given to the layout as one explicit run.
#pragma once

#include <functional>
#include <optional>

#include "output_document.h"
#include "plicora/engine.h"
#include "source_document.h"

namespace plicora {

using DrawLayout = std::function<void(SourceDocument& source, OutputDocument& output)>;

class LayoutRun {
 public:
  // From bytes into new bytes.
  explicit LayoutRun(SharedBytes source);
  // From an open file (a regular file, read where needed and never whole) to the sink; the
  // descriptor and the sink must outlive the run.
  LayoutRun(int sourceFile, const OutputSink& output);
  // From a document loaded earlier (from `bytes`) into new bytes: every sheet, or sheet
  // `onlySheet` (1-based) alone. The document may be imposed again afterwards; what a run of
  // every sheet adds to it is emptied when the run ends, and a sheet alone adds nothing. Once
  // `stop` is set the run ends early with ImpositionStopped.
  LayoutRun(SourceDocument& kept, SharedBytes bytes, std::optional<int> onlySheet,
            const StopRequest* stop = nullptr);

  // What a layout with nothing to do returns: the source bytes themselves (for a file, a buffer
  // of the run's own that stands for it). Callers compare the result with it.
  const SharedBytes& unchanged() const { return unchanged_; }
  // Loads the source, for a layout with nothing to do that must still refuse a damaged one.
  void requireReadableSource();
  // Loads the source; a source without pages gives `unchanged()`. Otherwise the layout draws
  // into a new output document, whose saved bytes are returned; when the run has a sink, the
  // output is written to it and null is returned. The output asks print dialogs for one-sided
  // printing at actual size; a layout that prints two-sided says so while it draws.
  SharedBytes draw(const DrawLayout& layout);
  // The sheet faces the layout made in the last `draw`, held or not.
  int sheetsMade() const { return sheetsMade_; }

 private:
  SourceDocument& source();

  SharedBytes unchanged_;
  int sourceFile_ = -1;
  const OutputSink* sink_ = nullptr;
  SourceDocument* kept_ = nullptr;
  std::optional<int> onlySheet_;
  const StopRequest* stop_ = nullptr;
  std::optional<SourceDocument> loaded_;
  int sheetsMade_ = 0;
};

}  // namespace plicora
