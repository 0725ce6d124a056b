// Text in the standard font Helvetica on an output page.
#pragma once

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <string_view>

#include "output_page.h"

namespace plicora {

// The standard font Helvetica, not embedded: every PDF reader carries it, and WinAnsiEncoding
// maps the bytes of the shown text to its glyphs.
QPDFObjectHandle addHelveticaFont(QPDF& pdf);

// A text object: fill colour, the font at the size, the text matrix [1 0 0 1 x y] that starts
// the baseline at `start`, the text (WinAnsi bytes) shown.
void showText(OutputPage& page, QPDFObjectHandle font, std::string_view winAnsi, Point start,
              double size, Rgb colour);

}  // namespace plicora
