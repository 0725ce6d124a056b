#include "face_recorder.h"

#include <cmath>

#include "output_page.h"

namespace plicora {
namespace {

RgbComponents components(Rgb colour) {
  return {colour.red, colour.green, colour.blue};
}

// What the PDF would refuse to write, the description refuses too, with the same message.
void requireFinite(const Matrix& matrix) {
  for (double number : matrix) {
    requireFiniteNumber(number);
  }
}

}  // namespace

FacePoint transformPoint(const Matrix& matrix, double x, double y) {
  const auto& [a, b, c, d, e, f] = matrix;
  return {a * x + c * y + e, b * x + d * y + f};
}

Matrix composeMatrices(const Matrix& first, const Matrix& then) {
  const auto& [a1, b1, c1, d1, e1, f1] = first;
  const auto& [a2, b2, c2, d2, e2, f2] = then;
  return {a1 * a2 + b1 * c2, a1 * b2 + b1 * d2,      c1 * a2 + d1 * c2,
          c1 * b2 + d1 * d2, e1 * a2 + f1 * c2 + e2, e1 * b2 + f1 * d2 + f2};
}

FacePolygon transformRect(const Matrix& matrix, const Rect& rect) {
  const double right = rect.x + rect.width;
  const double top = rect.y + rect.height;
  return {transformPoint(matrix, rect.x, rect.y), transformPoint(matrix, right, rect.y),
          transformPoint(matrix, right, top), transformPoint(matrix, rect.x, top)};
}

void RecordingCanvas::saveState() {
  saved_.push_back(transform_);
}

void RecordingCanvas::restoreState() {
  if (!saved_.empty()) {
    transform_ = saved_.back();
    saved_.pop_back();
  }
}

// As the cm operator: the new matrix applies before the ones in force.
void RecordingCanvas::concat(const Matrix& matrix) {
  requireFinite(matrix);
  transform_ = composeMatrices(matrix, transform_);
}

// As the form is drawn: its /Matrix stands the box upright, the placement's cm scales and moves
// it, and the face's transformation follows. Its /BBox, the box, clips it. A box without area
// makes no form, and nothing is drawn.
void RecordingCanvas::drawPage(const LayoutPage& page, double x, double y, double scale) {
  const Rect& box = page.info.box;
  if (box.width == 0 || box.height == 0) {
    return;
  }
  const Matrix placement{scale, 0, 0, scale, x, y};
  requireFinite(placement);
  const Matrix matrix =
      composeMatrices(composeMatrices(embeddingMatrix(page.info), placement), transform_);
  face_.items.emplace_back(
      FacePageItem{static_cast<int>(page.index), box, matrix, {transformRect(matrix, box)}});
}

FacePoint RecordingCanvas::onFace(Point point) const {
  requireFiniteNumber(point.x);
  requireFiniteNumber(point.y);
  return transformPoint(transform_, point.x, point.y);
}

double RecordingCanvas::strokeWidth(double width) const {
  requireFiniteNumber(width);
  const auto& [a, b, c, d, e, f] = transform_;
  return width * std::sqrt(std::abs(a * d - b * c));
}

void RecordingCanvas::addStroke(std::vector<FacePoint> points, bool closed, double width,
                                Rgb colour) {
  face_.items.emplace_back(
      FaceStrokeItem{std::move(points), closed, strokeWidth(width), components(colour), {}});
}

void RecordingCanvas::drawLine(Point start, Point end, double thickness, Rgb colour) {
  addStroke({onFace(start), onFace(end)}, false, thickness, colour);
}

void RecordingCanvas::drawRectangle(const Rect& rect, double borderWidth, Rgb colour) {
  for (double number : {rect.x, rect.y, rect.width, rect.height}) {
    requireFiniteNumber(number);
  }
  addStroke(transformRect(transform_, rect), true, borderWidth, colour);
}

void RecordingCanvas::drawText(const HelveticaText& text) {
  const Matrix start{1, 0, 0, 1, text.start.x, text.start.y};
  requireFinite(start);
  requireFiniteNumber(text.size);
  face_.items.emplace_back(FaceTextItem{text.utf8,
                                        text.size,
                                        composeMatrices(start, transform_),
                                        components(text.colour),
                                        text.opacity,
                                        {}});
}

// The face's lower-left corner becomes the origin of its description.
void RecordingCanvas::placeOrigin(const Rect& box) {
  requireFinite({1, 0, 0, 1, box.x, box.y});
  transform_ = composeMatrices(transform_, {1, 0, 0, 1, -box.x, -box.y});
}

FaceCanvas* FaceRecorder::nextSheet(Size size) {
  const int sheet = ++sheetsMade_;
  if (!wanted_.empty() && wanted_.count(sheet) == 0) {
    return nullptr;
  }
  faces_.push_back({sheet, size, {}});
  return &canvas_.emplace(faces_.back());
}

}  // namespace plicora
