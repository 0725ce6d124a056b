// Paper sizes and the placement of a page in a cell.
#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "numbering_text.h"
#include "page_boxes.h"
#include "plicora/engine.h"

namespace plicora {
namespace {

struct Paper {
  std::string_view name;
  Size portrait;
};

// Whole points, portrait, in the order the invalid-paper message lists them. "b5" is the
// 182 × 257 mm size.
constexpr std::array<Paper, 7> kPapers{{
    {"letter", {612, 792}},
    {"legal", {612, 1008}},
    {"tabloid", {792, 1224}},
    {"a3", {842, 1191}},
    {"a4", {595, 842}},
    {"a5", {420, 595}},
    {"b5", {516, 728}},
}};

double scaleFactor(const ScaleMode& scale, Size source, const Rect& cell) {
  if (const auto* percent = std::get_if<double>(&scale)) {
    return *percent / 100;
  }
  const std::string& name = std::get<std::string>(scale);
  if (name == "fit") {
    return std::min(cell.width / source.width, cell.height / source.height);
  }
  if (name == "fitWidth" || name == "fill") {
    return cell.width / source.width;
  }
  if (name == "noScale") {
    return 1;
  }
  throw EngineError("Unknown scale mode \"" + name +
                    "\". Valid values: \"fit\", \"fitWidth\" (alias \"fill\"), \"noScale\", or a "
                    "percent number.");
}

constexpr double kLargestOptionValue = 1e9;

}  // namespace

void requireWritableOption(std::string_view name, double value) {
  if (!(std::abs(value) <= kLargestOptionValue)) {
    throw EngineError(std::string(name) + " " + shortestNumberText(value) +
                      " cannot be written into a PDF: it must lie between -1000000000 and "
                      "1000000000.");
  }
}

void requireNotNegative(std::string_view label, double value) {
  if (!(value >= 0)) {
    throw EngineError(std::string(label) + " must be 0 pt or more, not " +
                      shortestNumberText(value));
  }
}

Size paperSize(const std::string& paper, bool landscape) {
  for (const Paper& entry : kPapers) {
    if (entry.name == paper) {
      Size size = entry.portrait;
      return landscape ? Size{size.height, size.width} : size;
    }
  }
  throw EngineError("Unknown paper \"" + paper +
                    "\". Valid values: letter, legal, tabloid, a3, a4, a5, b5.");
}

bool isKnownPaper(const std::string& paper) {
  return std::any_of(kPapers.begin(), kPapers.end(),
                     [&](const Paper& entry) { return entry.name == paper; });
}

Size sheetSize(const std::string& paper, bool landscape) {
  Size size = paperSize(paper, landscape);
  return {size.height, size.width};
}

// The page is scaled uniformly and centred in the cell in both directions, in every mode, also
// when it is larger than the cell; nothing clips it to the cell.
Placement placePage(const PageInfo& info, const Rect& cell, const ScaleMode& scale) {
  Size source = displayedSize(info);
  double factor = scaleFactor(scale, source, cell);
  double drawW = source.width * factor;
  double drawH = source.height * factor;
  return {source.width,
          source.height,
          factor,
          drawW,
          drawH,
          cell.x + (cell.width - drawW) / 2,
          cell.y + (cell.height - drawH) / 2};
}

}  // namespace plicora
