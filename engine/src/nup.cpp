// The N-up grid: the source pages in order, cols x rows to a sheet of the paper as asked for.
#include <array>
#include <climits>
#include <cmath>

#include "geometry.h"
#include "layouts.h"
#include "nup.h"

namespace plicora {
namespace {

constexpr std::array<std::string_view, 2> kGridDirections = {"acrossThenDown", "downThenAcross"};

void checkDirection(const std::string& direction) {
  if (direction != kGridDirections[0] && direction != kGridDirections[1]) {
    throw EngineError("Unknown n-up direction \"" + direction + "\". Valid: \"" +
                      std::string(kGridDirections[0]) + "\", \"" + std::string(kGridDirections[1]) +
                      "\".");
  }
}

}  // namespace

Grid checkGrid(double cols, double rows, const std::string& colsText, const std::string& rowsText) {
  const std::string got = " (got " + colsText + "x" + rowsText + ").";
  if (!(cols >= 1 && rows >= 1)) {
    throw EngineError("imposeNUp: cols and rows must be >= 1" + got);
  }
  if (cols > INT_MAX || rows > INT_MAX) {
    throw EngineError("imposeNUp: cols and rows must be at most " + std::to_string(INT_MAX) + got);
  }
  return {static_cast<int>(cols), static_cast<int>(rows)};
}

Rect nUpCell(Size sheet, int cols, int rows, int index, const std::string& direction) {
  checkDirection(direction);
  const double cellWidth = sheet.width / cols;
  const double cellHeight = sheet.height / rows;
  // Row 0 is the top row and column 0 the left column.
  const bool acrossFirst = direction == kGridDirections[0];
  const int column = acrossFirst ? index % cols : index / rows;
  const int row = acrossFirst ? index / cols : index % rows;
  return {column * cellWidth, sheet.height - (row + 1) * cellHeight, cellWidth, cellHeight};
}

SharedBytes imposeNUp(const SharedBytes& source, const NUpOptions& options) {
  LayoutRun run(source);
  return imposeNUp(run, options);
}

SharedBytes imposeNUp(LayoutRun& run, const NUpOptions& options) {
  // The grid and the direction are checked before the source is read.
  const Grid grid = checkGrid(options.cols, options.rows, std::to_string(options.cols),
                              std::to_string(options.rows));
  checkDirection(options.direction);
  const long long cellsPerSheet = static_cast<long long>(grid.cols) * grid.rows;
  // A one-cell grid changes nothing, not even the paper or the scale; the source must still
  // be a PDF that loads.
  if (cellsPerSheet <= 1) {
    run.requireReadableSource();
    return run.unchanged();
  }
  return run.draw([&](LayoutSource& source, FaceTarget& target) {
    const Size sheet = paperSize(options.paper, options.landscape);
    requireWritableOption("cellBorderPt", options.cellBorderPt);
    if (const auto* percent = std::get_if<double>(&options.scale)) {
      requireWritableOption("scale", *percent);
    }
    const std::vector<LayoutPage> entries = source.pages(options.sourceBox);
    const long long pageCount = static_cast<long long>(entries.size());
    for (long long first = 0; first < pageCount; first += cellsPerSheet) {
      FaceCanvas* face = target.nextSheet(sheet);
      if (face == nullptr) {
        continue;
      }
      FaceCanvas& page = *face;
      const bool transformed = beginSheetTransform(page, sheet, false, options.mirror);
      for (int k = 0; k < cellsPerSheet && first + k < pageCount; ++k) {
        const Rect cell = nUpCell(sheet, grid.cols, grid.rows, k, options.direction);
        drawPlaced(page, &entries[first + k], cell, options.scale, options.autoRotate);
        // Each border lies over its own page and under the next one.
        if (options.cellBorderPt > 0) {
          drawCellBorder(page, cell, options.cellBorderPt);
        }
      }
      if (options.cropMarks) {
        drawCropMarks(page, sheet);
      }
      endSheetTransform(page, transformed);
    }
  });
}

}  // namespace plicora
