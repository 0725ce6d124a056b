// Grids for cutting: cut and stack, whose cut piles read in order, and step and repeat, a sheet of
// copies of each page. Both draw their faces as N-up does.
#include <vector>

#include "geometry.h"
#include "layouts.h"
#include "nup.h"

namespace plicora {
namespace {

long long roundUpDivision(long long count, long long by) {
  return (count + by - 1) / by;
}

// The cell behind cell k when the sheet is turned over left to right: its column mirrored, its
// row kept.
int cellBehind(const GridFrame& grid, int k, const std::string& direction) {
  const bool acrossFirst = direction == "acrossThenDown";
  const int column = acrossFirst ? k % grid.cols : k / grid.rows;
  const int row = acrossFirst ? k / grid.cols : k % grid.rows;
  return gridIndex(grid, grid.cols - 1 - column, row, direction);
}

// The grid's run: checked before the source is read; nothing to do for a one-sided one-cell grid
// without a margin.
template <typename Options, typename DrawFaces>
SharedBytes runGrid(LayoutRun& run, const Options& options, const DrawFaces& drawFaces) {
  const GridFrame grid = checkedGrid(options);
  if (!options.doubleSided && changesNothing(grid)) {
    run.requireReadableSource();
    return run.unchanged();
  }
  return run.draw([&](LayoutSource& source, FaceTarget& target) {
    const Size sheet = paperSize(options.paper, options.landscape);
    checkDrawingOptions(options);
    target.setDuplex(gridDuplex(sheet, options.doubleSided));
    drawFaces(source.pages(options.sourceBox), target, sheet, grid);
  });
}

}  // namespace

Duplex gridDuplex(Size sheet, bool doubleSided) {
  if (!doubleSided) {
    return Duplex::kSimplex;
  }
  return sheet.width > sheet.height ? Duplex::kFlipShortEdge : Duplex::kFlipLongEdge;
}

SharedBytes imposeCutStack(const SharedBytes& source, const CutStackOptions& options) {
  LayoutRun run(source);
  return imposeCutStack(run, options);
}

// The stack order applies to the entries: pages one-sided, pairs of pages two-sided.
SharedBytes imposeCutStack(LayoutRun& run, const CutStackOptions& options) {
  return runGrid(run, options,
                 [&](const std::vector<LayoutPage>& pages, FaceTarget& target, Size sheet,
                     const GridFrame& grid) {
                   const long long count = static_cast<long long>(pages.size());
                   const long long perEntry = options.doubleSided ? 2 : 1;
                   const long long cells = static_cast<long long>(grid.cols) * grid.rows;
                   const long long sheets =
                       roundUpDivision(roundUpDivision(count, perEntry), cells);
                   auto page = [&](long long entry, long long side) -> const LayoutPage* {
                     const long long index = entry * perEntry + side;
                     return index < count ? &pages[static_cast<std::size_t>(index)] : nullptr;
                   };
                   for (long long s = 0; s < sheets; ++s) {
                     drawGridFace(target, sheet, options, grid,
                                  [&](int k) { return page(k * sheets + s, 0); });
                     if (options.doubleSided) {
                       drawGridFace(target, sheet, options, grid, [&](int k) {
                         return page(cellBehind(grid, k, options.direction) * sheets + s, 1);
                       });
                     }
                   }
                 });
}

SharedBytes imposeRepeat(const SharedBytes& source, const RepeatOptions& options) {
  LayoutRun run(source);
  return imposeRepeat(run, options);
}

SharedBytes imposeRepeat(LayoutRun& run, const RepeatOptions& options) {
  return runGrid(run, options,
                 [&](const std::vector<LayoutPage>& pages, FaceTarget& target, Size sheet,
                     const GridFrame& grid) {
                   // Two-sided, an odd last page leaves its sheet's back blank.
                   const std::size_t faces =
                       options.doubleSided ? (pages.size() + 1) / 2 * 2 : pages.size();
                   for (std::size_t i = 0; i < faces; ++i) {
                     const LayoutPage* page = i < pages.size() ? &pages[i] : nullptr;
                     drawGridFace(target, sheet, options, grid, [&](int) { return page; });
                   }
                 });
}

}  // namespace plicora
