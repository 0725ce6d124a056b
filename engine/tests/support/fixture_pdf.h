// Fixture PDFs made inside the tests with qpdf. Every fixture page paints its whole box in its
// own colour with a black band across its top fifth (so that a page drawn upside down shows the
// band at the bottom), and its content starts with the comment "% page N".
#pragma once

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "plicora/engine.h"

namespace plicora::testing {

inline constexpr Rect kLetter{0, 0, 612, 792};
inline constexpr Rect kA4{0, 0, 595, 842};

struct Colour {
  int red = 0;
  int green = 0;
  int blue = 0;
  bool operator==(const Colour&) const = default;
};
// Written as "rgb(255, 0, 0)" in failure messages.
std::ostream& operator<<(std::ostream& out, const Colour& colour);

// The colour of fixture page N (1-based); pages 1 to 8 have clearly different colours.
Colour pageColour(int number);
inline constexpr Colour kBlack{0, 0, 0};
inline constexpr Colour kWhite{255, 255, 255};

struct PageSpec {
  Rect mediaBox = kLetter;
  // Further entries of the page dictionary, such as {"/CropBox", box(...)} or {"/Rotate", 90}.
  std::map<std::string, QPDFObjectHandle> entries;
  bool withContents = true;
};

QPDFObjectHandle boxArray(const Rect& box);

class FixturePdf {
 public:
  FixturePdf();

  QPDF& pdf() { return *pdf_; }
  // The catalog's /Pages node, a /Type /Pages dictionary with empty /Kids.
  QPDFObjectHandle pagesRoot() { return root_; }

  // A new page dictionary for fixture page `number`, not yet in the tree.
  QPDFObjectHandle newPage(int number, const PageSpec& spec = {});
  // A new /Pages node with these kids (not yet in the tree).
  QPDFObjectHandle newPagesNode(const std::vector<QPDFObjectHandle>& kids);
  // Appends a node to a /Pages node's kids and sets its /Parent.
  static void appendKid(QPDFObjectHandle parent, QPDFObjectHandle kid);
  // Appends page `number` to the root.
  QPDFObjectHandle addPage(int number, const PageSpec& spec = {});

  // The file, written as it stands (no repair of the page tree); optionally encrypted with an
  // empty user password.
  SharedBytes bytes(bool encryptWithEmptyPassword = false);

 private:
  std::shared_ptr<QPDF> pdf_;
  QPDFObjectHandle root_;
};

// A source of `count` fixture pages, all with this media box.
SharedBytes fixtureDocument(int count, const Rect& mediaBox = kLetter);

}  // namespace plicora::testing
