// Grids for cutting: cut and stack, whose cut piles read in order, and step and repeat, a sheet of
// copies of each page. Both draw their faces as N-up does.
#include <string>
#include <vector>

#include "geometry.h"
#include "layouts.h"
#include "nup.h"

namespace plicora {
namespace {

// Step and repeat draws a copy in every cell: a grid beyond this many cells is refused rather than
// drawn for ever.
constexpr long long kMostCopies = 10000;

long long roundUpDivision(long long count, long long by) {
  return (count + by - 1) / by;
}

// The cell behind cell k when the sheet is turned over left to right: its column mirrored, its
// row kept.
long long cellBehind(const GridFrame& grid, long long k, const std::string& direction) {
  const bool acrossFirst = direction == "acrossThenDown";
  const long long column = acrossFirst ? k % grid.cols : k / grid.rows;
  const long long row = acrossFirst ? k / grid.cols : k % grid.rows;
  return gridIndex(grid, grid.cols - 1 - column, row, direction);
}

using DrawFaces = void (*)(const std::vector<LayoutPage>& pages, FaceTarget& target, Size sheet,
                           const GridFrame& grid, const NUpOptions& options, bool doubleSided);

// The grid's run: checked before the source is read; nothing to do for a one-sided one-cell grid
// without a margin.
template <typename Options>
SharedBytes runGrid(LayoutRun& run, const Options& options, DrawFaces drawFaces) {
  const GridFrame grid = checkedGrid(options);
  if (!options.doubleSided && changesNothing(grid)) {
    run.requireReadableSource();
    return run.unchanged();
  }
  return run.draw([&](LayoutSource& source, FaceTarget& target) {
    const Size sheet = paperSize(options.paper, options.landscape);
    checkDrawingOptions(options);
    target.setDuplex(gridDuplex(sheet, options.doubleSided));
    drawFaces(source.pages(options.sourceBox), target, sheet, grid, options, options.doubleSided);
  });
}

// With S sheets, cell k of sheet s holds entry k·S + s: a page one-sided, a pair of pages (front
// and back) two-sided, the back in the cell behind its front.
void drawCutStackFaces(const std::vector<LayoutPage>& pages, FaceTarget& target, Size sheet,
                       const GridFrame& grid, const NUpOptions& options, bool doubleSided) {
  const long long count = static_cast<long long>(pages.size());
  const long long perEntry = doubleSided ? 2 : 1;
  const long long cells = static_cast<long long>(grid.cols) * grid.rows;
  const long long sheets = roundUpDivision(roundUpDivision(count, perEntry), cells);
  for (long long s = 0; s < sheets; ++s) {
    std::vector<CellPage> fronts;
    std::vector<CellPage> backs;
    for (long long k = 0; k < cells && (k * sheets + s) * perEntry < count; ++k) {
      const long long front = (k * sheets + s) * perEntry;
      fronts.push_back({k, &pages[static_cast<std::size_t>(front)]});
      if (doubleSided && front + 1 < count) {
        backs.push_back(
            {cellBehind(grid, k, options.direction), &pages[static_cast<std::size_t>(front + 1)]});
      }
    }
    drawGridFace(target, sheet, options, grid, fronts);
    if (doubleSided) {
      drawGridFace(target, sheet, options, grid, backs);
    }
  }
}

// Each page in every cell of a face of its own; two-sided, an odd last page leaves its sheet's back
// blank.
void drawRepeatFaces(const std::vector<LayoutPage>& pages, FaceTarget& target, Size sheet,
                     const GridFrame& grid, const NUpOptions& options, bool doubleSided) {
  const long long cells = static_cast<long long>(grid.cols) * grid.rows;
  if (cells > kMostCopies) {
    throw EngineError("Step and repeat puts a copy in every cell: a grid of at most " +
                      std::to_string(kMostCopies) + " cells (got " + std::to_string(grid.cols) +
                      "x" + std::to_string(grid.rows) + ").");
  }
  const std::size_t faces = doubleSided ? (pages.size() + 1) / 2 * 2 : pages.size();
  for (std::size_t i = 0; i < faces; ++i) {
    std::vector<CellPage> copies;
    for (long long k = 0; i < pages.size() && k < cells; ++k) {
      copies.push_back({k, &pages[i]});
    }
    drawGridFace(target, sheet, options, grid, copies);
  }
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

SharedBytes imposeCutStack(LayoutRun& run, const CutStackOptions& options) {
  return runGrid(run, options, drawCutStackFaces);
}

SharedBytes imposeRepeat(const SharedBytes& source, const RepeatOptions& options) {
  LayoutRun run(source);
  return imposeRepeat(run, options);
}

SharedBytes imposeRepeat(LayoutRun& run, const RepeatOptions& options) {
  return runGrid(run, options, drawRepeatFaces);
}

}  // namespace plicora
