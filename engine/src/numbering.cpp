// Page numbering: every source page copied onto a page of its own size, with a number in
// Helvetica on top of it.
#include <cmath>

#include "geometry.h"
#include "layouts.h"
#include "numbering_text.h"
#include "win_ansi.h"

namespace plicora {
namespace {

class PageNumberer {
 public:
  PageNumberer(const NumberingOptions& options, double total) : options_(options), total_(total) {}

  // The checks run at every numbered page, in this order: the text's characters, the position,
  // the colour.
  void number(FaceCanvas& page, const Rect& mediaBox, int index) {
    const double size = options_.fontSizePt;
    std::string utf8 =
        pageNumberText(options_.format, options_.startAt + (index - options_.skipFirst), total_);
    const std::string text = encodeWinAnsi(utf8);
    const Size measured{widthOfWinAnsiTextAtSize(text, size), heightAtSize(size)};
    // The first page of the document and every second page after it are right-hand pages.
    const TextStart start =
        pageNumberStart(options_.position, mediaBox, measured, options_.marginPt, index % 2 == 0);
    const NumberInk ink = numberInk(options_.colorRGBA);
    if (!std::isfinite(start.x) || !std::isfinite(start.y) || !std::isfinite(size)) {
      throw EngineError("Page numbers of size " + shortestNumberText(size) + " with a margin of " +
                        shortestNumberText(options_.marginPt) + " cannot be placed on the page.");
    }
    requireWritableOption("fontSizePt", size);
    requireWritableOption("marginPt", options_.marginPt);
    page.drawText({std::move(utf8), text, {start.x, start.y}, size, ink.colour, ink.opacity});
  }

 private:
  const NumberingOptions& options_;
  double total_;
};

}  // namespace

SharedBytes numberPages(const SharedBytes& source, const NumberingOptions& options) {
  LayoutRun run(source);
  return numberPages(run, options);
}

SharedBytes numberPages(LayoutRun& run, const NumberingOptions& options) {
  return run.draw([&](LayoutSource& source, FaceTarget& target) {
    // Numbering always works on the MediaBox; it has no source-box option.
    const std::vector<LayoutPage> entries = source.pages("media");
    const int pageCount = static_cast<int>(entries.size());
    PageNumberer numberer(options, pageCount - options.skipFirst);
    for (int i = 0; i < pageCount; ++i) {
      const LayoutPage& entry = entries[i];
      // The new page has the size the page is shown at and keeps its box's origin, so an
      // upright page keeps every mark where it was and a turned one is drawn upright.
      const Size shown = displayedSize(entry.info);
      const Rect mediaBox{entry.info.box.x, entry.info.box.y, shown.width, shown.height};
      FaceCanvas* sheet = target.nextSheet(shown);
      if (sheet == nullptr) {
        continue;
      }
      FaceCanvas& page = *sheet;
      page.placeOrigin(mediaBox);
      drawPlaced(page, &entry, mediaBox, "noScale");
      if (i >= options.skipFirst) {
        numberer.number(page, mediaBox, i);
      }
    }
  });
}

}  // namespace plicora
