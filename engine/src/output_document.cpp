#include "output_document.h"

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

// A document of its own starts empty.
std::shared_ptr<QPDF> emptyDocument() {
  std::shared_ptr<QPDF> pdf = QPDF::create();
  pdf->setSuppressWarnings(true);
  pdf->emptyPDF();
  return pdf;
}

// The source's qpdf document, emptied of all that its pages do not show before the output
// gains its first object there.
std::shared_ptr<QPDF> withOnlyWhatPagesShow(SourceDocument& source) {
  source.keepOnlyWhatPagesShow();
  return source.sharedPdf();
}

}  // namespace

OutputDocument::OutputDocument() : OutputDocument(emptyDocument()) {}

OutputDocument::OutputDocument(SourceDocument& source)
    : OutputDocument(withOnlyWhatPagesShow(source)) {}

OutputDocument::OutputDocument(std::shared_ptr<QPDF> pdf) : pdf_(std::move(pdf)) {
  pageTree_ = pdf_->makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Pages /Kids [] >>"));
  QPDFObjectHandle catalog = pdf_->makeIndirectObject(QPDFObjectHandle::newDictionary({
      {"/Type", QPDFObjectHandle::newName("/Catalog")},
      {"/Pages", pageTree_},
  }));
  std::string now = pdfDateNow();
  QPDFObjectHandle info = pdf_->makeIndirectObject(QPDFObjectHandle::newDictionary({
      {"/Producer", QPDFObjectHandle::newUnicodeString("Plicora imposition engine (qpdf " +
                                                       QPDF::QPDFVersion() + ")")},
      {"/Creator", QPDFObjectHandle::newUnicodeString("Plicora")},
      {"/CreationDate", QPDFObjectHandle::newString(now)},
      {"/ModDate", QPDFObjectHandle::newString(now)},
  }));
  QPDFObjectHandle trailer = pdf_->getTrailer();
  for (const std::string& key : trailer.getKeys()) {
    trailer.removeKey(key);
  }
  trailer.replaceKey("/Root", catalog);
  trailer.replaceKey("/Info", info);
  // qpdf's writer writes /Size, with its own count, only where the trailer has one.
  trailer.replaceKey("/Size", QPDFObjectHandle::newInteger(0));
}

OutputPage& OutputDocument::addPage(Size size) {
  OutputPage& page = pages_.emplace_back(*pdf_, size);
  page.object().replaceKey("/Parent", pageTree_);
  pageTree_.getKey("/Kids").appendItem(page.object());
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
  pageTree_.replaceKey("/Count",
                       QPDFObjectHandle::newInteger(static_cast<long long>(pages_.size())));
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
