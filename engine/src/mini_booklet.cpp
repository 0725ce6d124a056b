// A quarter-fold mini-booklet: eight pages on each sheet, four on each face, the lower row
// upside down. Each group of eight pages gets a sheet of its own; no signatures, no creep.
#include "booklet.h"
#include "geometry.h"
#include "layouts.h"

namespace plicora {

// Slot k of sheet u holds list index 8u + k − 1. On each sheet the back of a front cell is the
// back face's cell in the other column of the same row, so P1/P2, P3/P4, P5/P6 and P7/P8 each
// share a leaf.
std::vector<MiniBookletSide> planMiniBooklet(int entries, const MiniBookletPlanOptions& options) {
  std::vector<MiniBookletSide> fronts;
  std::vector<MiniBookletSide> backs;
  bool right = options.binding == "right";
  for (int first = 0; first < entries; first += 8) {
    auto p = [&](int k) -> std::optional<int> {
      int index = first + k - 1;
      return index < entries ? std::optional(index) : std::nullopt;
    };
    if (right) {
      fronts.push_back({p(1), p(8), p(4), p(5), false});
      backs.push_back({p(7), p(2), p(6), p(3), options.flipBacksUpsideDown});
    } else {
      fronts.push_back({p(8), p(1), p(5), p(4), false});
      backs.push_back({p(2), p(7), p(3), p(6), options.flipBacksUpsideDown});
    }
  }
  return inOutputOrder(fronts, backs, options.manualDuplex);
}

// Two columns separated by twice the gutter (at most 40 % of a column's width each side); the
// rows meet at the middle with no gap.
MiniBookletCells miniBookletCells(Size sheet, double gutterPt) {
  double column = sheet.width / 2;
  double row = sheet.height / 2;
  double gutter = std::min(gutterPt, 0.4 * column);
  double width = column - gutter;
  return {{0, row, width, row},
          {column + gutter, row, width, row},
          {0, 0, width, row},
          {column + gutter, 0, width, row}};
}

SharedBytes imposeMiniBooklet(const SharedBytes& source, const BookletOptions& options) {
  LayoutRun run(source);
  return imposeMiniBooklet(run, options);
}

SharedBytes imposeMiniBooklet(LayoutRun& run, const BookletOptions& options) {
  return run.draw([&](LayoutSource& source, FaceTarget& target) {
    Size sheet = bookletSheet(options);
    target.setDuplex(bookletDuplex(options));
    requireNotNegative("Gutter", options.gutterPt);
    requireWritableOption("gutterPt", options.gutterPt);
    std::vector<LayoutPage> pages = source.pages(options.sourceBox);
    PageList list = withLeadingBlank(pages, options.prependBlank);
    std::vector<MiniBookletSide> plan = planMiniBooklet(
        static_cast<int>(list.size()),
        {resolveBinding(options.binding, options.rtl), options.flipBacks, options.manualDuplex});
    MiniBookletCells cells = miniBookletCells(sheet, options.gutterPt);
    for (const MiniBookletSide& face : plan) {
      drawSheetFace(target, sheet, face.rotate180, options, [&](FaceCanvas& page) {
        const bool turn = options.autoRotate;
        drawPlaced(page, entryAt(list, face.topLeft), cells.topLeft, "fit", turn);
        drawPlaced(page, entryAt(list, face.topRight), cells.topRight, "fit", turn);
        drawRotated180(page, entryAt(list, face.botLeft), cells.botLeft, turn);
        drawRotated180(page, entryAt(list, face.botRight), cells.botRight, turn);
      });
    }
  });
}

}  // namespace plicora
