#include "layout_frame.h"

#include <utility>

#include "file_source.h"
#include "print_preferences.h"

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

LayoutRun::LayoutRun(SourceDocument& kept, SharedBytes bytes, std::optional<int> onlySheet,
                     const StopRequest* stop)
    : unchanged_(std::move(bytes)), kept_(&kept), onlySheet_(onlySheet), stop_(stop) {}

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
  source();
}

SharedBytes LayoutRun::draw(const DrawLayout& layout) {
  SourceDocument& document = source();
  if (document.pages().empty()) {
    return unchanged_;
  }
  // The document is emptied of what its pages do not show before the run's first object. A face
  // alone is drawn into a document of its own and adds nothing to the source.
  std::optional<RunObjects> runObjects;
  if (!onlySheet_) {
    document.keepOnlyWhatPagesShow();
    if (kept_ != nullptr) {
      runObjects.emplace(document.pdf());
    }
  }
  OutputDocument output(document, onlySheet_, stop_);
  setPrintPreferences(output.pdf(), Duplex::kSimplex);
  layout(document, output);
  sheetsMade_ = output.sheetsMade();
  if (sink_ != nullptr) {
    output.write(*sink_);
    // The output is with the sink: no bytes.
    return nullptr;
  }
  return output.save(onlySheet_ ? 0 : unchanged_->size());
}

}  // namespace plicora
