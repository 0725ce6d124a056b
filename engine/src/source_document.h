// The source PDF of one operation: loaded from bytes (or, for a file-to-file imposition, read from
// its file as needed), refused when encrypted, its pages found by walking the page tree.
#pragma once

#include <qpdf/InputSource.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjGen.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <memory>
#include <set>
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
  // False once reading what the page shows failed (a damaged object): the page cannot be drawn.
  bool readable = true;
};

class SourceDocument {
 public:
  // Loads the bytes (kept alive for as long as the document), or a file as qpdf reads it, and
  // walks the page tree. Fails with qpdf's error for a file it cannot read or repair, and
  // refuses an encrypted file and a page tree that leads back to one of its own nodes.
  explicit SourceDocument(SharedBytes bytes);
  explicit SourceDocument(std::shared_ptr<InputSource> file);

  QPDF& pdf() { return *pdf_; }
  std::shared_ptr<QPDF> sharedPdf() { return pdf_; }

  // Empties every object of the file that the pages' content streams, resources, boxes and
  // rotation do not lead to (annotations, outline, structure, metadata, ...), and cuts the
  // references from resources to pages and page tree nodes (rare: a structure or link entry
  // inside an XObject), which would otherwise lead to all of them. An output built inside the
  // document then holds and writes only what its pages show; qpdf, which reads every object of
  // a file once the document gains an object, reads no more than that either. A page whose
  // objects cannot be read is marked unreadable. Done once: a document imposed again is
  // already emptied.
  void keepOnlyWhatPagesShow();
  const std::vector<SourcePage>& pages() const { return pages_; }
  // The pages and whether their sizes differ, as countPagesAndSizes answers.
  PageCount pageCount() const;

 private:
  void walkPages();

  SharedBytes bytes_;
  std::shared_ptr<QPDF> pdf_;
  std::vector<SourcePage> pages_;
  std::set<QPDFObjGen> pageTreeNodes_;
  bool emptied_ = false;
};

}  // namespace plicora
