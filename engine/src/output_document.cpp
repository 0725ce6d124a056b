#include "output_document.h"

#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <ctime>

namespace plicora {
namespace {

// The current moment as a PDF date in UTC, D:YYYYMMDDHHmmSSZ.
std::string pdfDateNow() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "D:%Y%m%d%H%M%SZ", &utc);
  return text;
}

}  // namespace

OutputDocument::OutputDocument() : pdf_(QPDF::create()) {
  pdf_->setSuppressWarnings(true);
  pdf_->emptyPDF();
  std::string now = pdfDateNow();
  QPDFObjectHandle info = pdf_->makeIndirectObject(QPDFObjectHandle::newDictionary({
      {"/Producer", QPDFObjectHandle::newUnicodeString("Plicora imposition engine (qpdf " +
                                                       QPDF::QPDFVersion() + ")")},
      {"/Creator", QPDFObjectHandle::newUnicodeString("Plicora")},
      {"/CreationDate", QPDFObjectHandle::newString(now)},
      {"/ModDate", QPDFObjectHandle::newString(now)},
  }));
  pdf_->getTrailer().replaceKey("/Info", info);
}

OutputPage& OutputDocument::addPage(Size size) {
  OutputPage& page = pages_.emplace_back(*pdf_, size);
  QPDFPageDocumentHelper(*pdf_).addPage(QPDFPageObjectHelper(page.object()), false);
  return page;
}

SharedBytes OutputDocument::save() {
  for (OutputPage& page : pages_) {
    page.writeContent();
  }
  QPDFWriter writer(*pdf_);
  writer.setOutputMemory();
  writer.forcePDFVersion("1.7");
  writer.setObjectStreamMode(qpdf_o_generate);
  writer.setCompressStreams(true);
  writer.setDeterministicID(true);
  writer.write();
  std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
  const auto* data = buffer->getBuffer();
  return shareBytes(Bytes(data, data + buffer->getSize()));
}

}  // namespace plicora
