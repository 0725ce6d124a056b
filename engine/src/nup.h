// The grid layouts' shared kit: the N-up grid's check of its dimensions (shared with the JSON
// adapter, whose messages show the dimensions as they were written), and one face of a grid.
#pragma once

#include <string>
#include <vector>

#include "face_canvas.h"
#include "plicora/engine.h"

namespace plicora {

struct Grid {
  int cols = 0;
  int rows = 0;
};

// The grid of cols x rows, both whole numbers; fails unless both are from 1 to INT_MAX. The
// message shows each dimension as its text.
Grid checkGrid(double cols, double rows, const std::string& colsText, const std::string& rowsText);

// The options' grid with its margin and gap; fails for a bad grid, direction, margin or gap.
GridFrame checkedGrid(const NUpOptions& options);
// A one-cell grid without a margin: the layout returns its source as it is.
bool changesNothing(const GridFrame& grid);
// Fails for a cell border or a percentage that cannot be written.
void checkDrawingOptions(const NUpOptions& options);

// A page and the cell (fill order) it goes in.
struct CellPage {
  long long cell = 0;
  const LayoutPage* page = nullptr;
};

// Adds one face of the grid, unless only other faces are wanted: each page placed in its cell and
// bordered, in the order given, then crop marks and cut marks, all under the options' mirror.
// Cells without a page stay empty.
void drawGridFace(FaceTarget& target, Size sheet, const NUpOptions& options, const GridFrame& grid,
                  const std::vector<CellPage>& pages);

}  // namespace plicora
