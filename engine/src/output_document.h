// The output PDF of one operation: version 1.7, an Info dictionary, pages added one after
// another, saved as bytes with page contents and forms Flate-compressed.
#pragma once

#include <qpdf/QPDF.hh>

#include <deque>
#include <memory>

#include "output_page.h"
#include "plicora/engine.h"

namespace plicora {

class OutputDocument {
 public:
  // An empty document whose Info names the program as Producer and Creator and holds the
  // moment of creation, in UTC, as CreationDate and ModDate.
  OutputDocument();

  QPDF& pdf() { return *pdf_; }
  // Appends a page of that size at the end of the page tree. The reference stays valid for the
  // life of the document.
  OutputPage& addPage(Size size);
  SharedBytes save();

 private:
  std::shared_ptr<QPDF> pdf_;
  std::deque<OutputPage> pages_;
};

}  // namespace plicora
