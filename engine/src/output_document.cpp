#include "output_document.h"

#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <ctime>
#include <utility>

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

// The end of qpdf's output pipeline: appends everything written to a byte vector.
class AppendToBytes : public Pipeline {
 public:
  explicit AppendToBytes(Bytes& bytes) : Pipeline("output bytes", nullptr), bytes_(bytes) {}
  void write(const unsigned char* data, size_t size) override {
    bytes_.insert(bytes_.end(), data, data + size);
  }
  void finish() override {}

 private:
  Bytes& bytes_;
};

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

QPDFObjectHandle OutputDocument::newFlateStream(std::string_view data) {
  return newStreamWithFlateData(flate_.compress(data));
}

QPDFObjectHandle OutputDocument::newStreamWithFlateData(const std::string& compressed) {
  QPDFObjectHandle stream = pdf_->newStream();
  setFlateData(stream, compressed);
  return stream;
}

SharedBytes OutputDocument::save(std::size_t expectedSize) {
  for (OutputPage& page : pages_) {
    page.writeContent(flate_);
  }
  Bytes bytes;
  bytes.reserve(expectedSize);
  AppendToBytes output(bytes);
  QPDFWriter writer(*pdf_);
  writer.setOutputPipeline(&output);
  writer.forcePDFVersion("1.7");
  writer.setObjectStreamMode(qpdf_o_generate);
  writer.setCompressStreams(true);
  writer.setDeterministicID(true);
  writer.write();
  return shareBytes(std::move(bytes));
}

}  // namespace plicora
