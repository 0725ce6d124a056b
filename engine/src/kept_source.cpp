// A source read once and imposed again and again, or described face by face for the preview.
#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "described_pages.h"
#include "document_pages.h"
#include "face_recorder.h"
#include "layout_frame.h"
#include "options_json.h"
#include "plicora/engine.h"
#include "source_document.h"

namespace plicora {
namespace {

// The faces of one step: those wanted (every face when none is), in face order.
struct DescribedStep {
  bool unchanged = false;
  int sheets = 0;
  std::vector<FaceDescription> faces;
};

const std::string kStepsMessage =
    "the steps must be a list of objects, each with a \"layout\" text and its \"options\"";

std::vector<nlohmann::json> layoutSteps(const nlohmann::json& steps) {
  if (!steps.is_array() || steps.empty()) {
    throw EngineError(kStepsMessage);
  }
  for (const nlohmann::json& step : steps) {
    if (!step.is_object() || !step.contains("layout") || !step["layout"].is_string()) {
      throw EngineError(kStepsMessage);
    }
  }
  return steps.get<std::vector<nlohmann::json>>();
}

// Each face asked for within 1…count.
std::set<int> clampedFaces(const std::vector<int>& sheets, int count) {
  std::set<int> clamped;
  for (int sheet : sheets) {
    clamped.insert(std::clamp(sheet, 1, std::max(count, 1)));
  }
  return clamped;
}

// Faces are counted from 1; one asked for below that is the first.
std::set<int> wantedFaces(const std::vector<int>& sheets) {
  std::set<int> wanted;
  for (int sheet : sheets) {
    wanted.insert(std::max(sheet, 1));
  }
  return wanted;
}

// The faces asked for, in the order asked, each clamped to the faces there are.
std::vector<FaceDescription> inAskedOrder(const std::vector<FaceDescription>& faces, int sheets,
                                          const std::vector<int>& asked) {
  std::map<int, const FaceDescription*> bySheet;
  for (const FaceDescription& face : faces) {
    bySheet.emplace(face.sheet, &face);
  }
  std::vector<FaceDescription> ordered;
  for (int sheet : asked) {
    auto found = bySheet.find(std::clamp(sheet, 1, std::max(sheets, 1)));
    if (found != bySheet.end()) {
      ordered.push_back(*found->second);
    }
  }
  return ordered;
}

bool lacksLastFace(const DescribedStep& step, const std::vector<int>& asked) {
  const bool askedBeyond =
      std::any_of(asked.begin(), asked.end(), [&](int sheet) { return sheet > step.sheets; });
  const bool hasLast = !step.faces.empty() && step.faces.back().sheet == step.sheets;
  return askedBeyond && step.sheets > 0 && !hasLast;
}

}  // namespace

// The description of one layout run over the source, or over the faces of an earlier step,
// which are then flattened into the source's pages.
class StepDescriber {
 public:
  StepDescriber(DocumentPages& document, SharedBytes bytes)
      : document_(document), bytes_(std::move(bytes)) {}

  DescribedStep describe(const nlohmann::json& step, const std::set<int>& wanted) {
    FaceRecorder recorder(wanted);
    LayoutSource& source = earlierPages_ ? static_cast<LayoutSource&>(*earlierPages_)
                                         : static_cast<LayoutSource&>(document_);
    LayoutRun run(source, bytes_, recorder);
    const nlohmann::json options = step.value("options", nlohmann::json());
    if (imposeRun(step["layout"].get<std::string>(), run, options) == bytes_) {
      return {true, 0, {}};
    }
    DescribedStep described{false, recorder.sheetsMade(), std::move(recorder.faces())};
    if (earlierPages_) {
      for (FaceDescription& face : described.faces) {
        face = earlierPages_->flattened(face);
      }
    }
    return described;
  }

  // The faces that the next step places.
  void placeNext(std::vector<FaceDescription> faces) {
    earlierPages_.reset();
    earlier_ = std::move(faces);
    earlierPages_.emplace(earlier_);
  }
  bool drewEarlier() const { return earlierPages_.has_value(); }
  const std::vector<FaceDescription>& earlier() const { return earlier_; }

 private:
  DocumentPages& document_;
  SharedBytes bytes_;
  std::vector<FaceDescription> earlier_;
  std::optional<DescribedPages> earlierPages_;
};

KeptSource::KeptSource(SharedBytes pdf)
    : bytes_(std::move(pdf)),
      document_(std::make_unique<SourceDocument>(bytes_)),
      pages_(std::make_unique<DocumentPages>(*document_)) {}

KeptSource::~KeptSource() = default;

int KeptSource::pages() const {
  return static_cast<int>(document_->pages().size());
}

PageCount KeptSource::pageCount() const {
  return document_->pageCount();
}

// Counted from the cross-reference table: qpdf's own count reads every object first, which for a
// large document takes several times as long as opening it and holds several times its size.
std::uint64_t KeptSource::parsedSize() const {
  constexpr std::uint64_t kHeldPerObject = 3072;
  return bytes_->size() + kHeldPerObject * document_->pdf().getXRefTable().size();
}

SharedBytes KeptSource::impose(std::string_view layout, const nlohmann::json& options) {
  LayoutRun run(*document_, bytes_);
  SharedBytes output = imposeRun(layout, run, options);
  if (output != bytes_) {
    boundWhatRunsLeft();
  }
  return output;
}

// Counted only after a run that drew: the count makes qpdf read every object, which such a run
// does once the document has been emptied of what its pages do not show. A document read again is
// emptied and read whole here, after a whole output, so that the next one does not wait for it.
void KeptSource::boundWhatRunsLeft() {
  held_ = document_->pdf().getObjectCount();
  if (firstHeld_ == 0) {
    firstHeld_ = held_;
  } else if (held_ > 2 * firstHeld_) {
    document_ = std::make_unique<SourceDocument>(bytes_);
    document_->keepOnlyWhatPagesShow();
    pages_->rebind(*document_);
    held_ = firstHeld_ = document_->pdf().getObjectCount();
  }
}

// Every step but the last is described whole, since the next one may place any of its faces. A
// step with nothing to do leaves its input as it was.
FacePlan KeptSource::describe(const nlohmann::json& steps, const std::vector<int>& sheets) {
  const std::vector<nlohmann::json> list = layoutSteps(steps);
  StepDescriber describer(*pages_, bytes_);
  for (std::size_t i = 0; i + 1 < list.size(); ++i) {
    DescribedStep step = describer.describe(list[i], {});
    if (!step.unchanged) {
      describer.placeNext(std::move(step.faces));
    }
  }
  DescribedStep last = describer.describe(list.back(), wantedFaces(sheets));
  if (last.unchanged) {
    if (!describer.drewEarlier()) {
      return unchangedFaces(sheets);
    }
    const std::vector<FaceDescription>& earlier = describer.earlier();
    last = {false, static_cast<int>(earlier.size()), earlier};
  }
  if (lacksLastFace(last, sheets)) {
    DescribedStep lastFace = describer.describe(list.back(), {last.sheets});
    last.faces.push_back(std::move(lastFace.faces.back()));
  }
  if (sheets.empty()) {
    return {last.sheets, false, std::move(last.faces)};
  }
  return {last.sheets, false, inAskedOrder(last.faces, last.sheets, sheets)};
}

// The source's pages as a viewer shows them: the crop box stood upright.
FacePlan KeptSource::unchangedFaces(const std::vector<int>& sheets) {
  const std::vector<LayoutPage> shown = pages_->pages("crop");
  const int count = static_cast<int>(shown.size());
  const std::set<int> wanted = clampedFaces(sheets, count);
  std::vector<FaceDescription> faces;
  for (const LayoutPage& page : shown) {
    const int sheet = static_cast<int>(page.index) + 1;
    if (!sheets.empty() && wanted.count(sheet) == 0) {
      continue;
    }
    RecordingCanvas canvas(
        faces.emplace_back(FaceDescription{sheet, displayedSize(page.info), {}}));
    canvas.drawPage(page, 0, 0, 1);
  }
  return {count, true, sheets.empty() ? std::move(faces) : inAskedOrder(faces, count, sheets)};
}

}  // namespace plicora
