// The one drawing interface of the layouts. A layout reads its source's pages and draws each
// sheet face through these calls; it never knows whether they write a PDF content stream (the
// output) or record a face description (the preview), so the two cannot drift apart.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "plicora/engine.h"

namespace plicora {

struct Point {
  double x = 0;
  double y = 0;
};

// A DeviceRGB colour; every component lies in 0…1.
struct Rgb {
  double red = 0;
  double green = 0;
  double blue = 0;
};

// A source page as a layout places it: its chosen box and rotation, and which page it is.
struct LayoutPage {
  PageInfo info;
  std::size_t index = 0;
};

// Text in the standard font Helvetica: the same text as UTF-8 (what a reader sees) and in
// WinAnsi bytes (what the PDF shows), its baseline starting at `start`.
struct HelveticaText {
  std::string utf8;
  std::string winAnsi;
  Point start;
  double size = 0;
  Rgb colour;
  double opacity = 1;
};

// Where a layout's pages come from.
class LayoutSource {
 public:
  virtual ~LayoutSource() = default;
  // Every page in order with the box named by `sourceBox` ("media", "crop", "trim", "bleed",
  // "art"). Fails for another name, and for a box that cannot be read.
  virtual std::vector<LayoutPage> pages(const std::string& sourceBox) = 0;
  virtual std::size_t pageCount() const = 0;
};

// The graphics state of a face being drawn: saved, restored, and the transformation of what is
// drawn next.
class GraphicsState {
 public:
  virtual ~GraphicsState() = default;
  virtual void saveState() = 0;
  virtual void restoreState() = 0;
  virtual void concat(const Matrix& matrix) = 0;
};

// One sheet face being drawn. Calls draw in order, each over what came before.
class FaceCanvas : public GraphicsState {
 public:
  // The page's box, stood upright at the origin as a viewer shows it, with its point (u, v)
  // landing at (x + scale·u, y + scale·v); clipped to the box.
  virtual void drawPage(const LayoutPage& page, double x, double y, double scale) = 0;
  // A solid line, and the outline of a rectangle, stroked with that width and colour.
  virtual void drawLine(Point start, Point end, double thickness, Rgb colour) = 0;
  virtual void drawRectangle(const Rect& rect, double borderWidth, Rgb colour) = 0;
  virtual void drawText(const HelveticaText& text) = 0;
  // The face's own coordinates: its lower-left corner at (box.x, box.y) instead of the origin.
  virtual void placeOrigin(const Rect& box) = 0;
};

// Where a layout draws its faces.
class FaceTarget {
 public:
  virtual ~FaceTarget() = default;
  // The next sheet face, of that size; null when only other faces are wanted, and the layout
  // then draws nothing for it.
  virtual FaceCanvas* nextSheet(Size size) = 0;
  // How the output asks print dialogs to print it; one-sided unless a layout says otherwise.
  virtual void setDuplex(Duplex duplex) = 0;
};

}  // namespace plicora
