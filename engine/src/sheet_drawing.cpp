// Drawing on a sheet face: placed pages, whole-face transforms, crop marks and cell borders.
#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry.h"

namespace plicora {

namespace {

// Turns what is drawn next by a half or a quarter turn about the cell's centre.
void turnAboutCentre(GraphicsState& page, const Rect& cell, const Matrix& turn) {
  double cx = cell.x + cell.width / 2;
  double cy = cell.y + cell.height / 2;
  page.concat({1, 0, 0, 1, cx, cy});
  page.concat(turn);
  page.concat({1, 0, 0, 1, -cx, -cy});
}

// A portrait page in a landscape cell or the reverse; a square page or cell never differs.
bool differsInOrientation(Size shown, const Rect& cell) {
  return (shown.width > shown.height && cell.width < cell.height) ||
         (shown.width < shown.height && cell.width > cell.height);
}

}  // namespace

bool turnsToFit(const LayoutPage& entry, const Rect& cell) {
  return differsInOrientation(displayedSize(entry.info), cell);
}

std::optional<Placement> drawPlaced(FaceCanvas& page, const LayoutPage* entry, const Rect& cell,
                                    const ScaleMode& scale, bool autoRotate) {
  if (entry == nullptr) {
    return std::nullopt;
  }
  if (autoRotate && turnsToFit(*entry, cell)) {
    // Fitted into the cell turned by a quarter, then turned a quarter counter-clockwise into it.
    const Rect turned{cell.x + (cell.width - cell.height) / 2,
                      cell.y + (cell.height - cell.width) / 2, cell.height, cell.width};
    page.saveState();
    turnAboutCentre(page, cell, {0, 1, -1, 0, 0, 0});
    std::optional<Placement> placed = drawPlaced(page, entry, turned, scale, false);
    page.restoreState();
    return placed;
  }
  Placement placed = placePage(entry->info, cell, scale);
  page.drawPage(*entry, placed.dx, placed.dy, placed.scale);
  return placed;
}

// A point (x, y) of the face lands at (W − x, H − y) with rotate180 alone, at (W − x, y) with
// mirror alone, and at (x, H − y) with both.
bool beginSheetTransform(GraphicsState& page, Size sheet, bool rotate180, bool mirror) {
  if (!rotate180 && !mirror) {
    return false;
  }
  page.saveState();
  if (rotate180) {
    page.concat({1, 0, 0, 1, sheet.width, sheet.height});
    page.concat({-1, 0, 0, -1, 0, 0});
  }
  if (mirror) {
    page.concat({1, 0, 0, 1, sheet.width, 0});
    page.concat({-1, 0, 0, 1, 0, 0});
  }
  return true;
}

void endSheetTransform(GraphicsState& page, bool opened) {
  if (opened) {
    page.restoreState();
  }
}

std::optional<Placement> drawRotated180(FaceCanvas& page, const LayoutPage* entry, const Rect& cell,
                                        bool autoRotate) {
  if (entry == nullptr) {
    return std::nullopt;
  }
  page.saveState();
  turnAboutCentre(page, cell, {-1, 0, 0, -1, 0, 0});
  std::optional<Placement> placed = drawPlaced(page, entry, cell, "fit", autoRotate);
  page.restoreState();
  return placed;
}

void drawCropMarks(FaceCanvas& page, Size sheet) {
  constexpr double kLength = 18;
  constexpr double kInset = 4;
  constexpr double kThickness = 0.5;
  const double w = sheet.width;
  const double h = sheet.height;
  const Point marks[][2] = {
      {{0, kInset}, {kLength, kInset}},
      {{kInset, 0}, {kInset, kLength}},
      {{w, kInset}, {w - kLength, kInset}},
      {{w - kInset, 0}, {w - kInset, kLength}},
      {{0, h - kInset}, {kLength, h - kInset}},
      {{kInset, h}, {kInset, h - kLength}},
      {{w, h - kInset}, {w - kLength, h - kInset}},
      {{w - kInset, h}, {w - kInset, h - kLength}},
  };
  for (const auto& [from, to] : marks) {
    page.drawLine(from, to, kThickness, kMarkBlack);
  }
}

namespace {

// Each value once, in order: edges that meet (no gap) are one cut.
std::vector<double> distinctCuts(std::vector<double> cuts) {
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end(),
                         [](double a, double b) { return std::abs(a - b) < 1e-9; }),
             cuts.end());
  return cuts;
}

}  // namespace

void drawCutMarks(FaceCanvas& page, Size sheet, const GridFrame& grid) {
  constexpr double kLeastMargin = 6;
  constexpr double kOffGrid = 2;
  constexpr double kShortOfEdge = 2;
  constexpr double kThickness = 0.5;
  const double margin = grid.marginPt;
  // Cells under a point across leave nothing to cut, and would ask for more lines than the sheet
  // holds.
  if (margin < kLeastMargin || grid.cols > sheet.width || grid.rows > sheet.height) {
    return;
  }
  std::vector<double> xs;
  std::vector<double> ys;
  for (long long column = 0; column < grid.cols; ++column) {
    const Rect cell =
        gridCell(sheet, grid, gridIndex(grid, column, 0, "acrossThenDown"), "acrossThenDown");
    xs.insert(xs.end(), {cell.x, cell.x + cell.width});
  }
  for (long long row = 0; row < grid.rows; ++row) {
    const Rect cell =
        gridCell(sheet, grid, gridIndex(grid, 0, row, "acrossThenDown"), "acrossThenDown");
    ys.insert(ys.end(), {cell.y, cell.y + cell.height});
  }
  const double w = sheet.width;
  const double h = sheet.height;
  for (double x : distinctCuts(xs)) {
    page.drawLine({x, margin - kOffGrid}, {x, kShortOfEdge}, kThickness, kMarkBlack);
    page.drawLine({x, h - margin + kOffGrid}, {x, h - kShortOfEdge}, kThickness, kMarkBlack);
  }
  for (double y : distinctCuts(ys)) {
    page.drawLine({margin - kOffGrid, y}, {kShortOfEdge, y}, kThickness, kMarkBlack);
    page.drawLine({w - margin + kOffGrid, y}, {w - kShortOfEdge, y}, kThickness, kMarkBlack);
  }
}

// The stroke is centred on the path, so a path b / 2 inside the cell puts the border's outer
// edge on the cell's edge.
void drawCellBorder(FaceCanvas& page, const Rect& cell, double borderWidth) {
  double half = borderWidth / 2;
  page.drawRectangle(
      {cell.x + half, cell.y + half, cell.width - borderWidth, cell.height - borderWidth},
      borderWidth, kBorderGrey);
}

}  // namespace plicora
