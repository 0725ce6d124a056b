// The page number's text and where it goes: pure functions behind numberPages.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "output_page.h"
#include "plicora/engine.h"

namespace plicora {

// A number written the shortest way that reads back as the same double, laid out as
// JavaScript writes numbers: 7 (not 7.0), -3, 2.5, 1e+21, 1e-7, NaN, Infinity.
std::string shortestNumberText(double value);

// The format ("{n}" when empty) with every "{n}" replaced by the number and then every
// "{total}" by the total. Both tokens are case-sensitive.
std::string pageNumberText(std::string_view format, double number, double total);

// Helvetica's advance width of text already in WinAnsi bytes, kerning pairs included.
double widthOfWinAnsiTextAtSize(std::string_view winAnsi, double size);

// Where the baseline of the number starts.
struct TextStart {
  double x = 0;
  double y = 0;
  bool operator==(const TextStart&) const = default;
};

// The start of a text of size `text` (width, ascender height) at `position` on a page whose
// MediaBox is `page`, `margin` points from its edges. Outer and inner sides depend on whether the
// page is a right-hand page. An unknown position fails with the message the user reads.
TextStart pageNumberStart(std::string_view position, const Rect& page, Size text, double margin,
                          bool rightHandPage);

// The fill of the number's text.
struct NumberInk {
  Rgb colour;
  double opacity = 1;
};

// The colour and opacity of `colorRGBA` (red, green, blue, opacity). A component or an opacity
// outside 0...1 fails with a range error, and so does a colour of fewer than four numbers.
NumberInk numberInk(const std::vector<double>& colorRGBA);

}  // namespace plicora
