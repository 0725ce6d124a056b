/*
 * Collects one page's drawing as operator text in memory and hands it to qpdf, compressed, at the
 * end. The constructor makes the page dictionary and its empty stream; resources are entered in
 * the dictionary as soon as a call needs them, while the operators wait in a string until
 * writeContent. Numbers go through formatNumber or pdfNumber, which refuse NaN and infinities. The
 * drawing helpers close each q they open, but saveState and restoreState check no balance, so
 * their callers must pair them.
 */
#include "output_page.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace plicora {
namespace {

// NaN fails both comparisons, so it is refused like a value out of range; formatNumber then throws
// its own error while makeRgb builds the message.
bool isColorComponent(double value) {
  return value >= 0 && value <= 1;
}

}  // namespace

Rgb makeRgb(double red, double green, double blue) {
  for (double component : {red, green, blue}) {
    if (!isColorComponent(component)) {
      throw EngineError("Invalid colour component " + formatNumber(component) +
                        ": components lie between 0 and 1");
    }
  }
  return {red, green, blue};
}

void requireFiniteNumber(double value) {
  if (!std::isfinite(value)) {
    throw EngineError("Cannot write a number that is not finite into a PDF");
  }
}

std::string formatNumber(double value) {
  requireFiniteNumber(value);
  if (value == 0) {
    return "0";  // also for −0
  }
  // The largest double needs 309 digits before the point; the smallest, 1074 after it.
  std::array<char, 1100> text{};
  // With no precision given, to_chars picks the fewest digits that read back as the same double.
  // It writes no terminating zero, so the text's end is taken from the result.
  auto result =
      std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  return std::string(text.data(), result.ptr);
}

QPDFObjectHandle pdfNumber(double value) {
  constexpr double kLargestInteger = std::numeric_limits<int>::max();
  // 612.0 becomes the integer 612 and 0.5 a real; 3000000000 is whole but above the limit of
  // 2147483647, so it is written as a real. NaN and infinities fall through to formatNumber, which
  // throws.
  if (std::isfinite(value) && value == std::trunc(value) && std::abs(value) <= kLargestInteger) {
    return QPDFObjectHandle::newInteger(static_cast<long long>(value));
  }
  return QPDFObjectHandle::newReal(formatNumber(value));
}

void setFlateData(QPDFObjectHandle stream, const std::string& compressed) {
  stream.replaceStreamData(compressed, QPDFObjectHandle::newName("/FlateDecode"),
                           QPDFObjectHandle::newNull());
}

OutputPage::OutputPage(QPDF& document, Size size)
    : document_(document), size_(size), contents_(document.newStream()) {
  QPDFObjectHandle mediaBox = QPDFObjectHandle::newArray(
      {pdfNumber(0), pdfNumber(0), pdfNumber(size.width), pdfNumber(size.height)});
  page_ = document.makeIndirectObject(QPDFObjectHandle::newDictionary({
      {"/Type", QPDFObjectHandle::newName("/Page")},
      {"/MediaBox", mediaBox},
      {"/Resources", QPDFObjectHandle::newDictionary()},
      {"/Contents", contents_},
  }));
}

void OutputPage::saveState() {
  operators_ += "q\n";
}
void OutputPage::restoreState() {
  operators_ += "Q\n";
}

void OutputPage::concat(const Matrix& matrix) {
  const auto& [a, b, c, d, e, f] = matrix;
  appendNumbers({a, b, c, d, e, f});
  operators_ += "cm\n";
}

// Scale 0.5 at (100, 50) with the name /R1 appends "q", "0.5 0 0 0.5 100 50 cm", "/R1 Do" and "Q",
// each on its own line.
void OutputPage::drawForm(QPDFObjectHandle form, double x, double y, double xScale, double yScale) {
  std::string name = addResource("/XObject", form);
  saveState();
  concat({xScale, 0, 0, yScale, x, y});
  operators_ += name + " Do\n";
  restoreState();
}

// Leaves its q open: the caller must call restoreState after painting the path.
void OutputPage::openStroke(double width, Rgb color) {
  saveState();
  appendNumbers({color.red, color.green, color.blue});
  operators_ += "RG\n";
  appendNumbers({width});
  operators_ += "w\n[] 0 d\n";
}

void OutputPage::drawLine(Point start, Point end, double thickness, Rgb color) {
  openStroke(thickness, color);
  appendNumbers({start.x, start.y});
  operators_ += "m\n";
  appendNumbers({end.x, end.y});
  operators_ += "l\nS\n";
  restoreState();
}

void OutputPage::drawRectangle(const Rect& rect, double borderWidth, Rgb borderColor) {
  openStroke(borderWidth, borderColor);
  appendNumbers({rect.x, rect.y, rect.width, rect.height});
  operators_ += "re\nS\n";
  restoreState();
}

std::string OutputPage::addResource(const std::string& category, QPDFObjectHandle object) {
  // Names are keyed by object number. Direct objects have none of their own and would share one
  // key, so the object is made indirect first.
  if (!object.isIndirect()) {
    object = document_.makeIndirectObject(object);
  }
  QPDFObjectHandle resources = page_.getKey("/Resources");
  QPDFObjectHandle entries = resources.getKey(category);
  if (!entries.isDictionary()) {
    entries = QPDFObjectHandle::newDictionary();
    resources.replaceKey(category, entries);
  }
  // Names are counted on the page, in the order of first use, so that a sheet's content reads
  // the same whichever other sheets share its document.
  auto [named, added] = resourceNames_.try_emplace(
      object.getObjGen(), "/R" + std::to_string(resourceNames_.size() + 1));
  // One counter serves all categories: a form entered first is /R1 and a font after it /R2. A
  // repeated object gets its earlier name and uses up no number.
  if (added) {
    entries.replaceKey(named->second, object);
  }
  return named->second;
}

void OutputPage::appendOperators(std::string_view operators) {
  operators_ += operators;
}

void OutputPage::appendNumbers(std::initializer_list<double> numbers) {
  for (double number : numbers) {
    operators_ += formatNumber(number);
    operators_ += ' ';
  }
}

// Replaces the stream's data with everything collected so far; operators appended later reach the
// document only through another call.
void OutputPage::writeContent(FlateCompressor& flate) {
  setFlateData(contents_, flate.compress(operators_));
}

}  // namespace plicora
