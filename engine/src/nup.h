// The N-up grid's check of its dimensions, shared with the JSON adapter, whose messages show the
// dimensions as they were written.
#pragma once

#include <string>

namespace plicora {

struct Grid {
  int cols = 0;
  int rows = 0;
};

// The grid of cols x rows, both whole numbers; fails unless both are from 1 to INT_MAX. The
// message shows each dimension as its text.
Grid checkGrid(double cols, double rows, const std::string& colsText, const std::string& rowsText);

}  // namespace plicora
