// An output page and the writer of its one content stream. Every drawing call appends, in call
// order, to that stream; the stream is written into the document when the document is saved.
#pragma once

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <qpdf/QPDFObjGen.hh>

#include <initializer_list>
#include <map>
#include <string>
#include <string_view>

#include "face_canvas.h"
#include "flate.h"
#include "plicora/engine.h"

namespace plicora {

// Fails when a component lies outside 0…1.
Rgb makeRgb(double red, double green, double blue);

// Fails, as writing it would, for a number that is not finite: a PDF cannot hold it.
void requireFiniteNumber(double value);
// A number as content and dictionaries carry it: the shortest plain decimal that reads back as
// the same double ("0.5", "-108", "0.6470588235294118"); never an exponent. A number that is
// not finite cannot be written in a PDF and fails.
std::string formatNumber(double value);
// The same number as a PDF object: an integer when it is a whole one that fits, else a real.
QPDFObjectHandle pdfNumber(double value);

// Gives the stream data compressed with Flate, and the filter that reads them. qpdf's writer
// copies data that are already Flate-compressed as they are, so they are compressed only once.
void setFlateData(QPDFObjectHandle stream, const std::string& compressed);

class OutputPage : public GraphicsState {
 public:
  // A new page dictionary of that size: /MediaBox [0 0 width height], empty resources and one
  // (still empty) content stream. The caller adds it to the page tree.
  OutputPage(QPDF& document, Size size);

  Size size() const { return size_; }
  QPDFObjectHandle object() const { return page_; }

  // The three graphics-state operators layouts build: q, Q and cm.
  void saveState() override;
  void restoreState() override;
  void concat(const Matrix& matrix) override;

  // q, cm [xScale 0 0 yScale x y], the form painted with Do, Q: the form's point (u, v) lands
  // at (x + xScale·u, y + yScale·v).
  void drawForm(QPDFObjectHandle form, double x, double y, double xScale, double yScale);
  // Inside q … Q: stroke colour, line width, solid dash, the path, stroked.
  void drawLine(Point start, Point end, double thickness, Rgb color);
  // Inside q … Q: the closed rectangle path stroked with that width and colour, not filled.
  void drawRectangle(const Rect& rect, double borderWidth, Rgb borderColor);

  // Enters an object in the page's resources under the category ("/XObject", "/Font",
  // "/ExtGState") and returns its name there, such as "/R12"; the same object keeps one name.
  std::string addResource(const std::string& category, QPDFObjectHandle object);
  // Appends operators written by the caller (lines ending in "\n"), such as a text object.
  void appendOperators(std::string_view operators);
  // Appends the numbers, each followed by a space, as the operands of the next operator.
  void appendNumbers(std::initializer_list<double> numbers);

  // Puts the collected operators, compressed, into the page's content stream.
  void writeContent(FlateCompressor& flate);

 private:
  // q, then the stroking state of lines and borders: colour, width, solid dash.
  void openStroke(double width, Rgb color);

  QPDF& document_;
  Size size_;
  QPDFObjectHandle page_;
  QPDFObjectHandle contents_;
  std::string operators_;
  std::map<QPDFObjGen, std::string> resourceNames_;
};

}  // namespace plicora
