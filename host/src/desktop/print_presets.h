// What a finished PDF asks of the printer, read from the file itself: the sheet and how to turn it.
#pragma once

#include <optional>
#include <string>

namespace plicora::host {

// The edge about which the printer turns the paper between the two faces of a sheet.
enum class PrintSides { oneSided, twoSidedLongEdge, twoSidedShortEdge };

struct PrintPresets {
  // The sheet as it lies upright, in points: wider than tall means landscape.
  double widthPt = 0;
  double heightPt = 0;
  PrintSides sides = PrintSides::oneSided;

  bool landscape() const { return widthPt > heightPt; }
};

// The first page's media box (turned as its /Rotate turns it) and the catalog's
// /ViewerPreferences /Duplex; a file without that entry prints one-sided. Nothing when the file
// cannot be read as a PDF.
std::optional<PrintPresets> readPrintPresets(const std::string& path);

}  // namespace plicora::host
