// Page numbering: every source page copied onto a page of its own size, with a number in
// Helvetica on top of it.
#include <cmath>

#include "embedding.h"
#include "geometry.h"
#include "helvetica_text.h"
#include "layouts.h"
#include "numbering_text.h"
#include "win_ansi.h"

namespace plicora {
namespace {

// What the numbers of one document are drawn with, made once per document at its first number.
struct NumberResources {
  QPDFObjectHandle font;
  QPDFObjectHandle opacityState;
};

NumberResources addNumberResources(QPDF& pdf, double opacity) {
  // /ca is the opacity of filling, which is how text is painted.
  QPDFObjectHandle opacityState = QPDFObjectHandle::newDictionary({
      {"/Type", QPDFObjectHandle::newName("/ExtGState")},
      {"/ca", pdfNumber(opacity)},
  });
  return {addHelveticaFont(pdf), pdf.makeIndirectObject(opacityState)};
}

// The text in its own graphics state, with the fill opacity.
void drawText(OutputPage& page, const NumberResources& resources, std::string_view winAnsi,
              TextStart start, double size, Rgb colour) {
  page.appendOperators("q\n" + page.addResource("/ExtGState", resources.opacityState) + " gs\n");
  showText(page, resources.font, winAnsi, {start.x, start.y}, size, colour);
  page.appendOperators("Q\n");
}

class PageNumberer {
 public:
  PageNumberer(OutputDocument& output, const NumberingOptions& options, double total)
      : output_(output), options_(options), total_(total) {}

  // The checks run at every numbered page, in this order: the text's characters, the position,
  // the colour.
  void number(OutputPage& page, const Rect& mediaBox, int index) {
    const double size = options_.fontSizePt;
    const std::string text = encodeWinAnsi(
        pageNumberText(options_.format, options_.startAt + (index - options_.skipFirst), total_));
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
    if (!resources_.font.isInitialized()) {
      resources_ = addNumberResources(output_.pdf(), ink.opacity);
    }
    drawText(page, resources_, text, start, size, ink.colour);
  }

 private:
  OutputDocument& output_;
  const NumberingOptions& options_;
  double total_;
  NumberResources resources_;  // made at the first number
};

void setMediaBox(OutputPage& page, const Rect& box) {
  page.object().replaceKey(
      "/MediaBox",
      QPDFObjectHandle::newArray({pdfNumber(box.x), pdfNumber(box.y), pdfNumber(box.x + box.width),
                                  pdfNumber(box.y + box.height)}));
}

}  // namespace

SharedBytes numberPages(const SharedBytes& source, const NumberingOptions& options) {
  LayoutRun run(source);
  return numberPages(run, options);
}

SharedBytes numberPages(LayoutRun& run, const NumberingOptions& options) {
  return run.draw([&](SourceDocument& document, OutputDocument& output) {
    // Numbering always works on the MediaBox; it has no source-box option.
    const std::vector<EmbeddedSourcePage> entries = embedSourcePages(output, document, "media");
    const int pageCount = static_cast<int>(entries.size());
    PageNumberer numberer(output, options, pageCount - options.skipFirst);
    for (int i = 0; i < pageCount; ++i) {
      const EmbeddedSourcePage& entry = entries[i];
      // The new page has the size the page is shown at and keeps its box's origin, so an
      // upright page keeps every mark where it was and a turned one is drawn upright.
      const Size shown = displayedSize(entry.info);
      const Rect mediaBox{entry.info.box.x, entry.info.box.y, shown.width, shown.height};
      OutputPage* sheet = output.nextSheet(shown);
      if (sheet == nullptr) {
        continue;
      }
      OutputPage& page = *sheet;
      setMediaBox(page, mediaBox);
      drawPlaced(page, &entry, mediaBox, "noScale");
      if (i >= options.skipFirst) {
        numberer.number(page, mediaBox, i);
      }
    }
  });
}

}  // namespace plicora
