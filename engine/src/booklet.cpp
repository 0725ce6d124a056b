// A saddle-stitched booklet: two pages on each sheet face, sheets folded once and nested.
#include "booklet.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "geometry.h"
#include "layouts.h"

namespace plicora {
namespace {

int roundUpToFour(int count) {
  return (count + 3) / 4 * 4;
}

std::string numberText(double value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

// Pages per signature: the given count when above 0, else the whole list rounded up to a
// multiple of 4. A signature longer than the list holds the whole list, just as one of exactly
// the list's length would.
int signatureLength(int entries, double signaturePages) {
  if (signaturePages <= 0) {
    return roundUpToFour(entries);
  }
  if (!std::isfinite(signaturePages) || signaturePages != std::trunc(signaturePages)) {
    throw EngineError("Pages per signature must be a whole number, not " +
                      numberText(signaturePages));
  }
  // Each sheet holds four pages: any other count would put empty pages inside the booklet.
  if (std::fmod(signaturePages, 4) != 0) {
    throw EngineError("Pages per signature must be a multiple of 4, not " +
                      numberText(signaturePages));
  }
  return signaturePages >= entries ? entries : static_cast<int>(signaturePages);
}

struct SheetFaces {
  BookletSide front;
  BookletSide back;
};

// The four slots of sheet v counted from the outermost: a and b on the front, c and e on the
// back, paired so that a slot's other side is its neighbour in reading order.
SheetFaces sheetFaces(int slots, int sheet, const std::function<std::optional<int>(int)>& slot,
                      double creepInset, const BookletPlanOptions& options) {
  auto a = slot(slots - 2 * sheet);
  auto b = slot(2 * sheet + 1);
  auto c = slot(2 * sheet + 2);
  auto e = slot(slots - 2 * sheet - 1);
  bool flip = options.flipBacksUpsideDown;
  if (options.binding == "right") {
    return {{b, a, creepInset, false}, {e, c, creepInset, flip}};
  }
  return {{a, b, creepInset, false}, {c, e, creepInset, flip}};
}

// The creep of the innermost sheet plus the gutter may not use up a half of the sheet: its
// pages would be drawn with no width, or mirrored by a negative scale.
void checkCreepFits(Size sheet, const BookletOptions& options,
                    const std::vector<BookletSide>& plan) {
  double widest = 0;
  for (const BookletSide& face : plan) {
    widest = std::max(widest, face.creepInset);
  }
  BookletCells cells = bookletCells(sheet, widest, options.gutterPt);
  if (cells.left.width > 0) {
    return;
  }
  double steps = widest / options.creepPt;
  double room = cells.left.width + widest;
  double largest = std::floor(room / steps * 100) / 100;
  if (largest * steps >= room) {
    largest -= 0.01;
  }
  throw EngineError("Creep of " + formatNumber(options.creepPt) +
                    " pt is too large: the innermost sheet's pages would have no width. The "
                    "largest creep that fits is " +
                    formatNumber(std::max(largest, 0.0)) + " pt.");
}

}  // namespace

std::string resolveBinding(const std::string& binding, bool rtl) {
  return binding == "right" || rtl ? "right" : "left";
}

PageList withLeadingBlank(const std::vector<LayoutPage>& pages, bool prependBlank) {
  PageList list;
  if (prependBlank) {
    list.push_back(nullptr);
  }
  for (const LayoutPage& page : pages) {
    list.push_back(&page);
  }
  return list;
}

// Each signature is laid out on its own. Its slots are its pages followed by empty slots up to
// a multiple of 4; the outermost sheet holds the first and last slots. Nested sheets push the
// inner ones out at the fore-edge, so each sheet's pages move one creep step further toward
// the fold than those of the sheet around it: the outermost none, the innermost the most.
std::vector<BookletSide> planBooklet(int entries, const BookletPlanOptions& options) {
  if (entries <= 0) {
    return {};
  }
  int length = signatureLength(entries, options.signaturePages);
  std::vector<BookletSide> fronts;
  std::vector<BookletSide> backs;
  for (int first = 0; first < entries; first += length) {
    int pages = std::min(length, entries - first);
    int slots = roundUpToFour(pages);
    int sheets = slots / 4;
    auto slot = [&](int k) -> std::optional<int> {
      return k <= pages ? std::optional(first + k - 1) : std::nullopt;
    };
    for (int sheet = 0; sheet < sheets; ++sheet) {
      double inset = sheet * options.creepInsetPerSheet;
      SheetFaces faces = sheetFaces(slots, sheet, slot, inset, options);
      fronts.push_back(faces.front);
      backs.push_back(faces.back);
    }
  }
  return inOutputOrder(fronts, backs, options.manualDuplex);
}

// The fold sits at the middle of the sheet; each cell stops the gutter short of it (at most
// 40 % of a half) and the creep inset narrows it at the sheet's outer edge.
BookletCells bookletCells(Size sheet, double creepInset, double gutterPt) {
  double half = sheet.width / 2;
  double gutter = std::min(gutterPt, 0.4 * half);
  double width = half - creepInset - gutter;
  return {{creepInset, 0, width, sheet.height}, {half + gutter, 0, width, sheet.height}};
}

Size bookletSheet(const BookletOptions& options) {
  return sheetSize(options.paper, options.landscape);
}

void drawSheetFace(FaceTarget& target, Size sheet, bool rotate180, const BookletOptions& options,
                   const std::function<void(FaceCanvas&)>& pages) {
  FaceCanvas* face = target.nextSheet(sheet);
  if (face == nullptr) {
    return;
  }
  FaceCanvas& page = *face;
  bool opened = beginSheetTransform(page, sheet, rotate180, options.mirror);
  pages(page);
  if (options.cropMarks) {
    drawCropMarks(page, sheet);
  }
  endSheetTransform(page, opened);
}

Duplex bookletDuplex(const BookletOptions& options) {
  if (options.manualDuplex) {
    return Duplex::kSimplex;
  }
  Size sheet = bookletSheet(options);
  return (sheet.width > sheet.height) != options.flipBacks ? Duplex::kFlipShortEdge
                                                           : Duplex::kFlipLongEdge;
}

SharedBytes imposeBooklet(const SharedBytes& source, const BookletOptions& options) {
  LayoutRun run(source);
  return imposeBooklet(run, options);
}

SharedBytes imposeBooklet(LayoutRun& run, const BookletOptions& options) {
  return run.draw([&](LayoutSource& source, FaceTarget& target) {
    Size sheet = bookletSheet(options);
    target.setDuplex(bookletDuplex(options));
    std::vector<LayoutPage> pages = source.pages(options.sourceBox);
    PageList list = withLeadingBlank(pages, options.prependBlank);
    std::vector<BookletSide> plan =
        planBooklet(static_cast<int>(list.size()),
                    {resolveBinding(options.binding, options.rtl), options.signaturePages,
                     options.creepPt, options.flipBacks, options.manualDuplex});
    requireNotNegative("Creep", options.creepPt);
    requireNotNegative("Gutter", options.gutterPt);
    checkCreepFits(sheet, options, plan);
    requireWritableOption("creepPt", options.creepPt);
    requireWritableOption("gutterPt", options.gutterPt);
    for (const BookletSide& face : plan) {
      drawSheetFace(target, sheet, face.rotate180, options, [&](FaceCanvas& page) {
        BookletCells cells = bookletCells(sheet, face.creepInset, options.gutterPt);
        drawPlaced(page, entryAt(list, face.leftPage), cells.left, "fit", options.autoRotate);
        drawPlaced(page, entryAt(list, face.rightPage), cells.right, "fit", options.autoRotate);
      });
    }
  });
}

}  // namespace plicora
