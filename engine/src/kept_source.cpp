// A source read once and imposed again and again, whole or one sheet face at a time.
#include <algorithm>
#include <nlohmann/json.hpp>

#include "layout_frame.h"
#include "options_json.h"
#include "plicora/engine.h"
#include "source_document.h"

namespace plicora {

KeptSource::KeptSource(SharedBytes pdf)
    : bytes_(std::move(pdf)), document_(std::make_unique<SourceDocument>(bytes_)) {}

KeptSource::~KeptSource() = default;

int KeptSource::pages() const {
  return static_cast<int>(document_->pages().size());
}

PageCount KeptSource::pageCount() const {
  return document_->pageCount();
}

SharedBytes KeptSource::impose(std::string_view layout, const nlohmann::json& options,
                               const StopRequest* stop) {
  LayoutRun run(*document_, bytes_, std::nullopt, stop);
  SharedBytes output = imposeRun(layout, run, options);
  if (output != bytes_) {
    boundWhatRunsLeft();
  }
  return output;
}

// Counted only after a run that drew: the count makes qpdf read every object, which such a run
// does once the document has been emptied of what its pages do not show. A document read again is
// emptied and read whole here, after a whole output, so that the next face does not wait for it.
void KeptSource::boundWhatRunsLeft() {
  held_ = document_->pdf().getObjectCount();
  if (firstHeld_ == 0) {
    firstHeld_ = held_;
  } else if (held_ > 2 * firstHeld_) {
    document_ = std::make_unique<SourceDocument>(bytes_);
    document_->keepOnlyWhatPagesShow();
    held_ = firstHeld_ = document_->pdf().getObjectCount();
  }
}

SheetFace KeptSource::imposeSheet(std::string_view layout, const nlohmann::json& options,
                                  int sheet) {
  const int asked = std::max(sheet, 1);
  LayoutRun run(*document_, bytes_, asked);
  SharedBytes pdf = imposeRun(layout, run, options);
  if (pdf == bytes_) {
    return {pdf, pages(), std::min(asked, pages()), true};
  }
  const int sheets = run.sheetsMade();
  if (asked <= sheets) {
    return {pdf, sheets, asked, false};
  }
  // Fewer faces than asked for: the last one.
  LayoutRun last(*document_, bytes_, sheets);
  return {imposeRun(layout, last, options), sheets, sheets, false};
}

}  // namespace plicora
