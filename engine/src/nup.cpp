// The N-up grid: the source pages in order, cols x rows to a sheet of the paper as asked for.
#include <array>
#include <climits>
#include <cmath>

#include "geometry.h"
#include "layouts.h"
#include "nup.h"

namespace plicora {
namespace {

// Index 0 is the direction that fills across first; fillsAcrossFirst tests against that position,
// so the order of the two names matters.
constexpr std::array<std::string_view, 2> kGridDirections = {"acrossThenDown", "downThenAcross"};

void checkDirection(const std::string& direction) {
  if (direction != kGridDirections[0] && direction != kGridDirections[1]) {
    throw EngineError("Unknown n-up direction \"" + direction + "\". Valid: \"" +
                      std::string(kGridDirections[0]) + "\", \"" + std::string(kGridDirections[1]) +
                      "\".");
  }
}

// Refuses an unknown direction before answering, so false can only mean "downThenAcross".
bool fillsAcrossFirst(const std::string& direction) {
  checkDirection(direction);
  return direction == kGridDirections[0];
}

}  // namespace

Grid checkGrid(double cols, double rows, const std::string& colsText, const std::string& rowsText) {
  const std::string got = " (got " + colsText + "x" + rowsText + ").";
  // Written as a negated test so that NaN, for which each comparison is false, fails here too.
  if (!(cols >= 1 && rows >= 1)) {
    throw EngineError("imposeNUp: cols and rows must be >= 1" + got);
  }
  // Casting a double beyond int's range is undefined, so this must come before the casts below. It
  // also stops infinity, which passes the test above.
  if (cols > INT_MAX || rows > INT_MAX) {
    throw EngineError("imposeNUp: cols and rows must be at most " + std::to_string(INT_MAX) + got);
  }
  // The casts drop a fraction: 2.7 columns become 2.
  return {static_cast<int>(cols), static_cast<int>(rows)};
}

// The two zeros are the margin and the gap, so the cells tile the whole sheet.
Rect nUpCell(Size sheet, int cols, int rows, int index, const std::string& direction) {
  return gridCell(sheet, {cols, rows, 0, 0}, index, direction);
}

// Row 0 is the top row and column 0 the left column. Without margin and gap the cells are the
// sheet divided evenly, to the same numbers as ever.
Rect gridCell(Size sheet, const GridFrame& grid, long long index, const std::string& direction) {
  // The divisions below need at least one column and one row, which checkGrid ensures.
  const bool acrossFirst = fillsAcrossFirst(direction);
  // Gaps lie only between cells, one fewer than the columns. A 600 pt sheet with 3 columns, a 30
  // pt margin and a 15 pt gap gives (600 - 60 - 30) / 3 = 170 pt.
  const double cellWidth =
      (sheet.width - 2 * grid.marginPt - (grid.cols - 1) * grid.gapPt) / grid.cols;
  const double cellHeight =
      (sheet.height - 2 * grid.marginPt - (grid.rows - 1) * grid.gapPt) / grid.rows;
  if (!(cellWidth > 0 && cellHeight > 0)) {
    throw EngineError("A sheet margin of " + formatNumber(grid.marginPt) + " pt and a gap of " +
                      formatNumber(grid.gapPt) + " pt leave the cells no room.");
  }
  // In a grid of 3 columns and 2 rows, index 4 is column 1, row 1 when filling across, and column
  // 2, row 0 when filling down. An index past the last cell is not refused; it lands off the grid.
  const long long column = acrossFirst ? index % grid.cols : index / grid.rows;
  const long long row = acrossFirst ? index / grid.cols : index % grid.rows;
  // PDF's y grows upwards, so the cell's lower edge is measured down from the top. On an 800 pt
  // sheet with 2 rows, a 30 pt margin and a 20 pt gap, cells are 360 pt high: row 0 starts at 410
  // and row 1 at 30, exactly the margin.
  return {grid.marginPt + column * (cellWidth + grid.gapPt),
          sheet.height - grid.marginPt - (row + 1) * cellHeight - row * grid.gapPt, cellWidth,
          cellHeight};
}

// The inverse of gridCell's split: column 2, row 0 of a 3 x 2 grid filled down is 2 * 2 + 0 = 4.
long long gridIndex(const GridFrame& grid, long long column, long long row,
                    const std::string& direction) {
  return fillsAcrossFirst(direction) ? row * grid.cols + column : column * grid.rows + row;
}

GridFrame checkedGrid(const NUpOptions& options) {
  const Grid grid = checkGrid(options.cols, options.rows, std::to_string(options.cols),
                              std::to_string(options.rows));
  // Checked here because a grid that changes nothing never reaches gridCell, which would otherwise
  // be the first to refuse the direction.
  checkDirection(options.direction);
  requireWritableOption("gapPt", options.gapPt);
  requireWritableOption("marginPt", options.marginPt);
  return {grid.cols, grid.rows, options.marginPt, options.gapPt};
}

// A one-cell grid without a margin changes nothing, not even the paper or the scale; the source
// must still be a PDF that loads.
bool changesNothing(const GridFrame& grid) {
  // Widened before multiplying, since two large int counts would overflow. The gap plays no part:
  // a single cell has no neighbour.
  return static_cast<long long>(grid.cols) * grid.rows <= 1 && grid.marginPt == 0;
}

void checkDrawingOptions(const NUpOptions& options) {
  requireWritableOption("cellBorderPt", options.cellBorderPt);
  // Only a percentage is checked here; a scale held as text passes through.
  if (const auto* percent = std::get_if<double>(&options.scale)) {
    requireWritableOption("scale", *percent);
  }
}

void drawGridFace(FaceTarget& target, Size sheet, const NUpOptions& options, const GridFrame& grid,
                  const std::vector<CellPage>& pages) {
  // A null face returns before gridCell runs, so a margin that leaves no room is not reported for
  // it.
  FaceCanvas* face = target.nextSheet(sheet);
  if (face == nullptr) {
    return;
  }
  FaceCanvas& page = *face;
  // The result goes to endSheetTransform after the last mark, which keeps cells and marks under
  // the same mirror.
  const bool transformed = beginSheetTransform(page, sheet, false, options.mirror);
  for (const auto& [index, entry] : pages) {
    const Rect cell = gridCell(sheet, grid, index, options.direction);
    drawPlaced(page, entry, cell, options.scale, options.autoRotate);
    // Each border lies over its own page and under the next one.
    if (options.cellBorderPt > 0) {
      drawCellBorder(page, cell, options.cellBorderPt);
    }
  }
  if (options.cropMarks) {
    drawCropMarks(page, sheet);
  }
  if (options.cutMarks) {
    drawCutMarks(page, sheet, grid);
  }
  endSheetTransform(page, transformed);
}

SharedBytes imposeNUp(const SharedBytes& source, const NUpOptions& options) {
  LayoutRun run(source);
  return imposeNUp(run, options);
}

SharedBytes imposeNUp(LayoutRun& run, const NUpOptions& options) {
  // The grid and the direction are checked before the source is read.
  const GridFrame grid = checkedGrid(options);
  // This return comes before the paper is looked up or the drawing options are checked, so a bad
  // value there does not fail for such a grid.
  if (changesNothing(grid)) {
    run.requireReadableSource();
    return run.unchanged();
  }
  return run.draw([&](LayoutSource& source, FaceTarget& target) {
    const Size sheet = paperSize(options.paper, options.landscape);
    checkDrawingOptions(options);
    const std::vector<LayoutPage> entries = source.pages(options.sourceBox);
    const long long pageCount = static_cast<long long>(entries.size());
    const long long cellsPerSheet = static_cast<long long>(grid.cols) * grid.rows;
    // Ten pages on a 2 x 2 grid start sheets at 0, 4 and 8, the last holding two pages. A source
    // without pages draws no sheet.
    for (long long first = 0; first < pageCount; first += cellsPerSheet) {
      std::vector<CellPage> pages;
      for (long long k = 0; k < cellsPerSheet && first + k < pageCount; ++k) {
        // The pointer stays valid because entries is const and outlives each sheet's list.
        pages.push_back({k, &entries[static_cast<std::size_t>(first + k)]});
      }
      drawGridFace(target, sheet, options, grid, pages);
    }
  });
}

}  // namespace plicora
