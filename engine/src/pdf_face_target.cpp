/*
 * Turns the layouts' drawing calls into operators on the pages of an output document. The target
 * adds a page for each sheet and wraps it in a canvas; it owns the page forms and text resources,
 * which the canvases only borrow, so sheets share them and a canvas must not outlive its target.
 */
#include "pdf_face_target.h"

#include "helvetica_text.h"
#include "print_preferences.h"

namespace plicora {

QPDFObjectHandle TextResources::font() {
  if (!font_) {
    font_ = addHelveticaFont(pdf_);
  }
  return *font_;
}

// /ca is the opacity of filling, which is how text is painted.
QPDFObjectHandle TextResources::opacityState(double opacity) {
  // The key is the exact double, so opacities that differ in the last digit get separate states.
  auto found = opacityStates_.find(opacity);
  if (found != opacityStates_.end()) {
    return found->second;
  }
  QPDFObjectHandle state = pdf_.makeIndirectObject(QPDFObjectHandle::newDictionary({
      {"/Type", QPDFObjectHandle::newName("/ExtGState")},
      {"/ca", pdfNumber(opacity)},
  }));
  return opacityStates_.emplace(opacity, state).first->second;
}

void PdfFaceCanvas::saveState() {
  page_.saveState();
}

void PdfFaceCanvas::restoreState() {
  page_.restoreState();
}

void PdfFaceCanvas::concat(const Matrix& matrix) {
  page_.concat(matrix);
}

void PdfFaceCanvas::drawPage(const LayoutPage& page, double x, double y, double scale) {
  // A page without a form draws nothing and raises no error, leaving its place on the sheet empty.
  if (const std::optional<QPDFObjectHandle>& form = forms_.form(page)) {
    page_.drawForm(*form, x, y, scale, scale);
  }
}

void PdfFaceCanvas::drawLine(Point start, Point end, double thickness, Rgb colour) {
  page_.drawLine(start, end, thickness, colour);
}

void PdfFaceCanvas::drawRectangle(const Rect& rect, double borderWidth, Rgb colour) {
  page_.drawRectangle(rect, borderWidth, colour);
}

// The text in its own graphics state, with the fill opacity. The font is made before the
// opacity's state, as the first text of a document needs both.
void PdfFaceCanvas::drawText(const HelveticaText& text) {
  QPDFObjectHandle font = text_.font();
  QPDFObjectHandle state = text_.opacityState(text.opacity);
  page_.appendOperators("q\n" + page_.addResource("/ExtGState", state) + " gs\n");
  showText(page_, font, text.winAnsi, text.start, text.size, text.colour);
  page_.appendOperators("Q\n");
}

// Changes only the page's coordinate window; operators already written and the page's size() stay
// as they were. A box at (−10, −10), 100 wide and 200 high, gives [−10 −10 90 190].
void PdfFaceCanvas::placeOrigin(const Rect& box) {
  page_.object().replaceKey(
      "/MediaBox",
      QPDFObjectHandle::newArray({pdfNumber(box.x), pdfNumber(box.y), pdfNumber(box.x + box.width),
                                  pdfNumber(box.y + box.height)}));
}

PdfFaceTarget::PdfFaceTarget(OutputDocument& output, SourceDocument& source)
    : output_(output), forms_(output, source), text_(output.pdf()) {}

FaceCanvas* PdfFaceTarget::nextSheet(Size size) {
  // Destroys the previous canvas, so a pointer from an earlier call is no longer valid; the page
  // it drew on remains in the output.
  face_ = std::make_unique<PdfFaceCanvas>(output_.addPage(size), forms_, text_);
  return face_.get();
}

void PdfFaceTarget::setDuplex(Duplex duplex) {
  setPrintPreferences(output_.pdf(), duplex);
}

}  // namespace plicora
