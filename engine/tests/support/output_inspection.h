// Reading an engine output back with qpdf: its pages, boxes and where each form is drawn.
#pragma once

#include <qpdf/QPDF.hh>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <source_location>
#include <string>
#include <vector>

#include "output_page.h"
#include "plicora/engine.h"

namespace plicora {

// Rectangles and sizes written as "{x, y, width, height}" and "{width x height}" in failure
// messages.
void PrintTo(const Rect& rect, std::ostream* out);
void PrintTo(const Size& size, std::ostream* out);

}  // namespace plicora

namespace plicora::testing {

// Matrix product: first applies `first`, then `then` (PDF row vectors: p × first × then).
Matrix multiply(const Matrix& first, const Matrix& then);
Point transform(const Matrix& matrix, Point point);

// One form painted on an output page.
struct DrawnPage {
  int number = 0;           // the fixture page number written in the form's content
  Matrix placement{};       // the current matrix at Do: the upright page's space to the sheet
  Rect area;                // where the form's BBox lands on the sheet (its bounding rectangle)
  bool upsideDown = false;  // the page's "up" points down the sheet
  bool mirrored = false;    // left and right exchanged
};

class OutputInspection {
 public:
  explicit OutputInspection(const SharedBytes& pdf);

  QPDF& pdf() { return *pdf_; }
  int pageCount();
  Rect mediaBox(int index);
  std::string content(int index);
  std::vector<DrawnPage> drawnPages(int index);
  // The fixture page numbers drawn on a page, in drawing order.
  std::vector<int> drawnNumbers(int index);
  // The same for every page of the output.
  std::vector<std::vector<int>> drawnNumbersOfEveryPage();

 private:
  SharedBytes bytes_;
  std::shared_ptr<QPDF> pdf_;
};

// The message of what the action throws; "no error" when it throws nothing.
std::string messageOf(const std::function<void()>& action);

// Checks a drawn area to a hundredth of a point; a failure is reported at the caller's line.
void expectArea(const Rect& area, const Rect& expected,
                std::source_location caller = std::source_location::current());

// A planned slot as tests write it: "pN" for source page N, "—" for an empty slot. With a
// leading blank, list entry 0 is the blank and entry i is source page i.
std::string slotName(const std::optional<int>& index, bool leadingBlank = false);

// The fixture page number in a form's content ("% page N"); 0 when there is none.
int fixtureNumber(QPDFObjectHandle form);

}  // namespace plicora::testing
