// The source PDF of one operation: loaded from bytes, refused when encrypted, its pages found by
// walking the page tree.
#pragma once

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <memory>
#include <vector>

#include "plicora/engine.h"

namespace plicora {

// A page as the walk found it, with the inheritable entries already looked up: each holds the
// value on the page itself or, failing that, on the nearest ancestor the walk passed through;
// null when none of them has it.
struct SourcePage {
  int number = 0;  // 1-based, in document order
  QPDFObjectHandle dict;
  QPDFObjectHandle mediaBox;
  QPDFObjectHandle cropBox;
  QPDFObjectHandle rotate;
  QPDFObjectHandle resources;
};

class SourceDocument {
 public:
  // Loads the bytes (kept alive for as long as the document) and walks the page tree. Fails
  // with qpdf's error for a file it cannot read or repair, and refuses an encrypted file and a
  // page tree that leads back to one of its own nodes.
  explicit SourceDocument(SharedBytes bytes);

  QPDF& pdf() { return *pdf_; }
  const std::vector<SourcePage>& pages() const { return pages_; }

 private:
  SharedBytes bytes_;
  std::shared_ptr<QPDF> pdf_;
  std::vector<SourcePage> pages_;
};

}  // namespace plicora
