/*
 * Builds test PDFs in memory, as object trees that a test can bend before they are written. Pages
 * and page nodes are indirect objects of one QPDF, hung into its tree by appendKid() and
 * serialised by bytes(). The handles given out share those objects, so a change made through one
 * shows in the next bytes() call, even after the page was added. fixtureDocument() runs the whole
 * path for the plain case of equal pages in a row.
 */
#include "fixture_pdf.h"

#include <qpdf/QPDFWriter.hh>

#include <array>

#include "output_page.h"

namespace plicora::testing {

// Numbers start at 1 and the palette repeats after eight, so page 9 is red again like page 1.
Colour pageColour(int number) {
  static constexpr std::array<Colour, 8> kPalette{{{255, 0, 0},
                                                   {0, 160, 0},
                                                   {0, 0, 255},
                                                   {255, 255, 0},
                                                   {255, 0, 255},
                                                   {0, 255, 255},
                                                   {255, 128, 0},
                                                   {128, 0, 255}}};
  return kPalette[static_cast<std::size_t>(number - 1) % kPalette.size()];
}

std::ostream& operator<<(std::ostream& out, const Colour& colour) {
  return out << "rgb(" << colour.red << ", " << colour.green << ", " << colour.blue << ")";
}

// A Rect holds a corner and a size, a PDF box two opposite corners: {5, 5, 600, 780} is written as
// [5 5 605 785].
QPDFObjectHandle boxArray(const Rect& box) {
  return QPDFObjectHandle::newArray({pdfNumber(box.x), pdfNumber(box.y),
                                     pdfNumber(box.x + box.width), pdfNumber(box.y + box.height)});
}

namespace {

// The band is painted after the colour, so it covers it. On a letter page it starts at 792 * 0.8 =
// 633.6 and is 158.4 high. The line break after the page number ends the PDF comment; without it
// the painting operators would be part of the comment.
std::string pageContent(int number, const Rect& box) {
  Colour colour = pageColour(number);
  auto channel = [](int value) { return formatNumber(value / 255.0); };
  return "% page " + std::to_string(number) + "\n" + channel(colour.red) + " " +
         channel(colour.green) + " " + channel(colour.blue) + " rg\n" + formatNumber(box.x) + " " +
         formatNumber(box.y) + " " + formatNumber(box.width) + " " + formatNumber(box.height) +
         " re f\n0 0 0 rg\n" + formatNumber(box.x) + " " + formatNumber(box.y + box.height * 0.8) +
         " " + formatNumber(box.width) + " " + formatNumber(box.height * 0.2) + " re f\n";
}

}  // namespace

FixturePdf::FixturePdf() : pdf_(QPDF::create()) {
  // The document has no catalog until this call, so the root can be fetched only afterwards.
  pdf_->emptyPDF();
  root_ = pdf_->getRoot().getKey("/Pages");
}

QPDFObjectHandle FixturePdf::newPage(int number, const PageSpec& spec) {
  QPDFObjectHandle page = pdf_->makeIndirectObject(QPDFObjectHandle::newDictionary(
      {{"/Type", QPDFObjectHandle::newName("/Page")}, {"/MediaBox", boxArray(spec.mediaBox)}}));
  if (spec.withContents) {
    page.replaceKey("/Contents", pdf_->newStream(pageContent(number, spec.mediaBox)));
  }
  // These go in last, so an entry may replace what was set above, /MediaBox and /Contents
  // included. The painted area still follows spec.mediaBox.
  for (const auto& [key, value] : spec.entries) {
    page.replaceKey(key, value);
  }
  return page;
}

QPDFObjectHandle FixturePdf::newPagesNode(const std::vector<QPDFObjectHandle>& kids) {
  QPDFObjectHandle node = pdf_->makeIndirectObject(
      QPDFObjectHandle::newDictionary({{"/Type", QPDFObjectHandle::newName("/Pages")},
                                       {"/Kids", QPDFObjectHandle::newArray()},
                                       {"/Count", QPDFObjectHandle::newInteger(0)}}));
  for (const QPDFObjectHandle& kid : kids) {
    appendKid(node, kid);
  }
  return node;
}

void FixturePdf::appendKid(QPDFObjectHandle parent, QPDFObjectHandle kid) {
  parent.getKey("/Kids").appendItem(kid);
  parent.replaceKey("/Count",
                    QPDFObjectHandle::newInteger(parent.getKey("/Kids").getArrayNItems()));
  // A kid that is no dictionary, such as a null, can be hung in the tree too; it just gets no
  // /Parent.
  if (kid.isDictionary()) {
    kid.replaceKey("/Parent", parent);
  }
}

QPDFObjectHandle FixturePdf::addPage(int number, const PageSpec& spec) {
  QPDFObjectHandle page = newPage(number, spec);
  appendKid(root_, page);
  return page;
}

SharedBytes FixturePdf::bytes(bool encryptWithEmptyPassword) {
  QPDFWriter writer(*pdf_);
  writer.setOutputMemory();
  // Encryption has to be set up before write(), and the buffer exists only after it.
  if (encryptWithEmptyPassword) {
    writer.setR6EncryptionParameters("", "owner", true, true, true, true, true, true, qpdf_r3p_full,
                                     true);
  }
  writer.write();
  std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
  // The bytes are copied out, so the result does not depend on the writer, which ends with this
  // call.
  return shareBytes(Bytes(buffer->getBuffer(), buffer->getBuffer() + buffer->getSize()));
}

SharedBytes fixtureDocument(int count, const Rect& mediaBox) {
  FixturePdf fixture;
  for (int number = 1; number <= count; ++number) {
    fixture.addPage(number, {mediaBox, {}, true});
  }
  return fixture.bytes();
}

}  // namespace plicora::testing
