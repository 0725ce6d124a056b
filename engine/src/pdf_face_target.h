// The layouts' drawing interface writing PDF: each sheet face a page of the output document, each
// call operators of its content stream.
#pragma once

#include <qpdf/QPDFObjectHandle.hh>

#include <map>
#include <memory>
#include <optional>

#include "embedding.h"
#include "face_canvas.h"
#include "output_document.h"
#include "source_document.h"

namespace plicora {

// What text is painted with, made in the document at its first text: the font once, and one
// graphics state per fill opacity.
class TextResources {
 public:
  explicit TextResources(QPDF& pdf) : pdf_(pdf) {}
  QPDFObjectHandle font();
  QPDFObjectHandle opacityState(double opacity);

 private:
  QPDF& pdf_;
  std::optional<QPDFObjectHandle> font_;
  std::map<double, QPDFObjectHandle> opacityStates_;
};

class PdfFaceCanvas : public FaceCanvas {
 public:
  PdfFaceCanvas(OutputPage& page, PageForms& forms, TextResources& text)
      : page_(page), forms_(forms), text_(text) {}

  void saveState() override;
  void restoreState() override;
  void concat(const Matrix& matrix) override;
  void drawPage(const LayoutPage& page, double x, double y, double scale) override;
  void drawLine(Point start, Point end, double thickness, Rgb colour) override;
  void drawRectangle(const Rect& rect, double borderWidth, Rgb colour) override;
  void drawText(const HelveticaText& text) override;
  void placeOrigin(const Rect& box) override;

 private:
  OutputPage& page_;
  PageForms& forms_;
  TextResources& text_;
};

// The faces of an output built inside its source document.
class PdfFaceTarget : public FaceTarget {
 public:
  PdfFaceTarget(OutputDocument& output, SourceDocument& source);

  FaceCanvas* nextSheet(Size size) override;
  void setDuplex(Duplex duplex) override;

 private:
  OutputDocument& output_;
  PageForms forms_;
  TextResources text_;
  std::unique_ptr<PdfFaceCanvas> face_;
};

}  // namespace plicora
