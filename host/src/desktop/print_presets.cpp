/*
 * Reads from a PDF how its print job should be set up: the size of the first page as it is shown
 * and the two-sided printing the catalog asks for. readPrintPresets opens the file with QPDF and
 * leaves rotation and sides to the two helpers. A file without pages, or a standard exception on
 * the way, gives an empty result.
 */
#include "desktop/print_presets.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <cmath>
#include <exception>

namespace plicora::host {

namespace {

PrintSides sidesAsked(QPDFObjectHandle catalog) {
  QPDFObjectHandle preferences = catalog.getKey("/ViewerPreferences");
  QPDFObjectHandle duplex =
      preferences.isDictionary() ? preferences.getKey("/Duplex") : QPDFObjectHandle::newNull();
  if (duplex.isNameAndEquals("/DuplexFlipShortEdge")) {
    return PrintSides::twoSidedShortEdge;
  }
  if (duplex.isNameAndEquals("/DuplexFlipLongEdge")) {
    return PrintSides::twoSidedLongEdge;
  }
  // Reached for a missing entry and for any other value.
  return PrintSides::oneSided;
}

// A page turned a quarter (or three) shows its media box on its side.
bool turnedOnItsSide(QPDFPageObjectHelper& page) {
  QPDFObjectHandle rotate = page.getAttribute("/Rotate", false);
  // 90 gives 1 and 270 gives 3, both odd; 180 gives 2. For -90 the remainder is -1, hence the
  // comparison with 0.
  long long quarters = rotate.isInteger() ? rotate.getIntValue() / 90 : 0;
  return quarters % 2 != 0;
}

}  // namespace

std::optional<PrintPresets> readPrintPresets(const std::string& path) {
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processFile(path.c_str());
    auto pages = QPDFPageDocumentHelper(pdf).getAllPages();
    if (pages.empty()) {
      return std::nullopt;
    }
    QPDFObjectHandle::Rectangle box = pages.front().getMediaBox().getArrayAsRectangle();
    PrintPresets presets;
    presets.widthPt = std::fabs(box.urx - box.llx);
    presets.heightPt = std::fabs(box.ury - box.lly);
    if (turnedOnItsSide(pages.front())) {
      // A 595 by 842 box turned by 90 becomes 842 by 595, which landscape() reports as true.
      std::swap(presets.widthPt, presets.heightPt);
    }
    presets.sides = sidesAsked(pdf.getRoot());
    return presets;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace plicora::host
