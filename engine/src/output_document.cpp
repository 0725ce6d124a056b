#include "output_document.h"

#include <qpdf/QPDFWriter.hh>

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <system_error>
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

// A stdio stream that passes what is written to it on to a sink, in parts of up to a buffer's
// size. A failure of the sink is kept (stdio sees a failed write) for `rethrowSinkFailure`.
class SinkStream {
 public:
  explicit SinkStream(const OutputSink& sink) : sink_(sink), buffer_(new char[kBuffer]) {
    file_ = ::fopencookie(this, "w", {nullptr, &SinkStream::write, nullptr, nullptr});
    if (file_ == nullptr) {
      throw std::bad_alloc();
    }
    std::setvbuf(file_, buffer_.get(), _IOFBF, kBuffer);
  }
  ~SinkStream() {
    if (file_ != nullptr) {
      std::fclose(file_);
    }
  }
  SinkStream(const SinkStream&) = delete;
  SinkStream& operator=(const SinkStream&) = delete;

  std::FILE* file() { return file_; }
  // Passes on what is still buffered and closes the stream.
  void close() {
    int result = std::fclose(std::exchange(file_, nullptr));
    rethrowSinkFailure();
    if (result != 0) {
      throw std::system_error(errno, std::generic_category(), "cannot write the output");
    }
  }
  void rethrowSinkFailure() const {
    if (failure_) {
      std::rethrow_exception(failure_);
    }
  }

 private:
  static constexpr std::size_t kBuffer = 1 << 20;

  static ssize_t write(void* cookie, const char* data, std::size_t size) {
    auto* self = static_cast<SinkStream*>(cookie);
    try {
      self->sink_(reinterpret_cast<const std::uint8_t*>(data), size);
      return static_cast<ssize_t>(size);
    } catch (...) {
      self->failure_ = std::current_exception();
      errno = EIO;
      return -1;
    }
  }

  const OutputSink& sink_;
  std::unique_ptr<char[]> buffer_;
  std::FILE* file_;
  std::exception_ptr failure_;
};

// A name for one output that no other output shares: the process, a count of the outputs this
// process has written, and the moment to the nanosecond.
std::string uniqueOutputName() {
  static std::atomic<unsigned long> written{0};
  return "Plicora output " + std::to_string(::getpid()) + "-" + std::to_string(written++) + " " +
         std::to_string(std::chrono::system_clock::now().time_since_epoch().count());
}

// The first word of the document's /ID when it has a well-formed one.
std::optional<QPDFObjectHandle> firstIdWord(QPDFObjectHandle trailer) {
  QPDFObjectHandle id = trailer.getKey("/ID");
  if (id.isArray() && id.getArrayNItems() > 0 && id.getArrayItem(0).isString()) {
    return id.getArrayItem(0);
  }
  return std::nullopt;
}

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
  std::optional<QPDFObjectHandle> sourceId = firstIdWord(trailer);
  for (const std::string& key : trailer.getKeys()) {
    trailer.removeKey(key);
  }
  // The writer keeps the first word of an /ID it finds, the source's permanent identifier.
  if (sourceId) {
    trailer.replaceKey("/ID", QPDFObjectHandle::newArray({*sourceId, *sourceId}));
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
  Bytes bytes;
  bytes.reserve(expectedSize);
  write([&bytes](const std::uint8_t* data, std::size_t size) {
    bytes.insert(bytes.end(), data, data + size);
  });
  return shareBytes(std::move(bytes));
}

void OutputDocument::write(const OutputSink& sink) {
  for (OutputPage& page : pages_) {
    page.writeContent(flate_);
  }
  pageTree_.replaceKey("/Count",
                       QPDFObjectHandle::newInteger(static_cast<long long>(pages_.size())));
  SinkStream stream(sink);
  // The writer's own document ID, as it makes one by default: its first word is the source's
  // (a new one when the source has none), the second a digest of the moment, the output's name
  // and the Info entries. Unlike a deterministic ID it does not need a digest of the whole file.
  // The writer keeps the name's address, not a copy.
  const std::string name = uniqueOutputName();
  QPDFWriter writer(*pdf_, name.c_str(), stream.file(), false);
  writer.forcePDFVersion("1.7");
  writer.setObjectStreamMode(qpdf_o_generate);
  writer.setCompressStreams(true);
  try {
    writer.write();
  } catch (...) {
    stream.rethrowSinkFailure();
    throw;
  }
  stream.close();
}

}  // namespace plicora
