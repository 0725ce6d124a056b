/*
 * Writes WinAnsi text into a page's content stream as one self-contained text object. The caller
 * makes the font object once per document and passes it to each drawing call, which registers it
 * on the page and uses the returned name.
 */
#include "helvetica_text.h"

#include <string>

namespace plicora {
namespace {

// Hex digits need no escaping of parentheses or backslashes: the bytes of "A(" become <4128>.
std::string hexString(std::string_view bytes) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  std::string hex = "<";
  // Read as unsigned, so a byte above 0x7F cannot give a negative index.
  for (const unsigned char byte : bytes) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0x0F];
  }
  return hex + ">";
}

}  // namespace

QPDFObjectHandle addHelveticaFont(QPDF& pdf) {
  return pdf.makeIndirectObject(QPDFObjectHandle::newDictionary({
      {"/Type", QPDFObjectHandle::newName("/Font")},
      {"/Subtype", QPDFObjectHandle::newName("/Type1")},
      {"/BaseFont", QPDFObjectHandle::newName("/Helvetica")},
      {"/Encoding", QPDFObjectHandle::newName("/WinAnsiEncoding")},
  }));
}

void showText(OutputPage& page, QPDFObjectHandle font, std::string_view winAnsi, Point start,
              double size, Rgb colour) {
  page.appendOperators("BT\n");
  page.appendNumbers({colour.red, colour.green, colour.blue});
  page.appendOperators("rg\n" + page.addResource("/Font", font) + " ");
  page.appendNumbers({size});
  page.appendOperators("Tf\n");
  page.appendNumbers({1, 0, 0, 1, start.x, start.y});
  page.appendOperators("Tm\n" + hexString(winAnsi) + " Tj\nET\n");
}

}  // namespace plicora
