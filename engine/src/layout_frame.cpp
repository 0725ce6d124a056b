#include "layout_frame.h"

#include <utility>

#include "document_pages.h"
#include "file_source.h"
#include "pdf_face_target.h"

namespace plicora {
namespace {

// Empties the objects that one run adds to a kept document (its output's pages, forms, catalog
// and Info, all numbered after the document's own), so that a document imposed again and again
// does not grow.
class RunObjects {
 public:
  explicit RunObjects(QPDF& pdf) : pdf_(pdf), before_(pdf.getObjectCount()) {}
  ~RunObjects() {
    // Only memory is at stake: a failure leaves the objects in place.
    try {
      const std::size_t after = pdf_.getObjectCount();
      for (std::size_t id = before_ + 1; id <= after; ++id) {
        pdf_.replaceObject(static_cast<int>(id), 0, QPDFObjectHandle::newNull());
      }
    } catch (const std::exception&) {
    }
  }
  RunObjects(const RunObjects&) = delete;
  RunObjects& operator=(const RunObjects&) = delete;

 private:
  QPDF& pdf_;
  std::size_t before_;
};

}  // namespace

LayoutRun::LayoutRun(SharedBytes source) : unchanged_(std::move(source)) {}

LayoutRun::LayoutRun(int sourceFile, const OutputSink& output)
    : unchanged_(shareBytes({})), sourceFile_(sourceFile), sink_(&output) {}

LayoutRun::LayoutRun(SourceDocument& kept, SharedBytes bytes)
    : unchanged_(std::move(bytes)), kept_(&kept) {}

LayoutRun::LayoutRun(LayoutSource& source, SharedBytes bytes, FaceRecorder& recorder)
    : unchanged_(std::move(bytes)), described_(&source), recorder_(&recorder) {}

SourceDocument& LayoutRun::source() {
  if (kept_ != nullptr) {
    return *kept_;
  }
  if (!loaded_) {
    if (sink_ != nullptr) {
      loaded_.emplace(std::make_shared<FileSource>(sourceFile_, "source PDF"));
    } else {
      loaded_.emplace(unchanged_);
    }
  }
  return *loaded_;
}

void LayoutRun::requireReadableSource() {
  if (described_ == nullptr) {
    source();
  }
}

SharedBytes LayoutRun::draw(const DrawLayout& layout) {
  if (described_ == nullptr) {
    return drawPdf(layout);
  }
  if (described_->pageCount() == 0) {
    return unchanged_;
  }
  layout(*described_, *recorder_);
  return nullptr;
}

SharedBytes LayoutRun::drawPdf(const DrawLayout& layout) {
  SourceDocument& document = source();
  if (document.pages().empty()) {
    return unchanged_;
  }
  // The document is emptied of what its pages do not show before the run's first object.
  document.keepOnlyWhatPagesShow();
  std::optional<RunObjects> runObjects;
  if (kept_ != nullptr) {
    runObjects.emplace(document.pdf());
  }
  OutputDocument output(document);
  PdfFaceTarget target(output, document);
  target.setDuplex(Duplex::kSimplex);
  DocumentPages pages(document);
  layout(pages, target);
  if (sink_ != nullptr) {
    output.write(*sink_);
    // The output is with the sink: no bytes.
    return nullptr;
  }
  return output.save(unchanged_->size());
}

}  // namespace plicora
