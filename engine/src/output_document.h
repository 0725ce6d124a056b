// The output PDF of one operation: version 1.7, an Info dictionary, pages added one after
// another, saved as bytes or passed to a sink as it is written, with page contents and forms
// Flate-compressed.
//
// It is built inside the source's own qpdf document, so that the source's resources are not
// copied: its catalog, page tree and Info are new, and the trailer names only them. Saving writes
// what they lead to (the new pages, their forms and the source resources those use) and nothing
#pragma once

#include <qpdf/QPDF.hh>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "flate.h"
#include "output_page.h"
#include "plicora/engine.h"
#include "source_document.h"

namespace plicora {

class OutputDocument {
 public:
  // An empty document whose Info names the program as Producer and Creator and holds the
  // moment of creation, in UTC, as CreationDate and ModDate; in a qpdf document of its own, or
  // in the source's, which must then outlive it.
  OutputDocument();
  // Holding every sheet the layout makes, inside the source, which is first emptied of what its
  // pages do not show.
  explicit OutputDocument(SourceDocument& source);

  QPDF& pdf() { return *pdf_; }
  // Appends a page of that size at the end of the page tree. The reference stays valid for the
  // life of the document.
  OutputPage& addPage(Size size);
  // A new stream holding the data, Flate-compressed.
  QPDFObjectHandle newFlateStream(std::string_view data);
  // A new stream holding data that are already Flate-compressed.
  QPDFObjectHandle newStreamWithFlateData(const std::string& compressed);
  // The whole file, written straight into the returned bytes. `expectedSize` (the source's
  // size serves) is reserved up front, so that the bytes are seldom moved while they grow.
  SharedBytes save(std::size_t expectedSize);
  // The whole file, passed to the sink as it is written. Fails with the sink's own exception.
  void write(const OutputSink& sink);

 private:
  explicit OutputDocument(std::shared_ptr<QPDF> pdf);

  std::shared_ptr<QPDF> pdf_;
  QPDFObjectHandle pageTree_;
  FlateCompressor flate_;
  std::deque<OutputPage> pages_;
};

}  // namespace plicora
