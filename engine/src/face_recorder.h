// The layouts' drawing interface recording face descriptions: where each page, line and piece of
// text of a face goes, with every transformation in force folded into it. Nothing is read of the
// pages but their boxes.
#pragma once

#include <optional>
#include <set>
#include <vector>

#include "face_canvas.h"
#include "plicora/engine.h"

namespace plicora {

// The point (x, y) taken through the matrix: (a·x + c·y + e, b·x + d·y + f).
FacePoint transformPoint(const Matrix& matrix, double x, double y);
// The matrix of `first` followed by `then`.
Matrix composeMatrices(const Matrix& first, const Matrix& then);
// The corners of the rectangle taken through the matrix, counter-clockwise from its lower left.
FacePolygon transformRect(const Matrix& matrix, const Rect& rect);

class RecordingCanvas : public FaceCanvas {
 public:
  explicit RecordingCanvas(FaceDescription& face) : face_(face) {}

  void saveState() override;
  void restoreState() override;
  void concat(const Matrix& matrix) override;
  void drawPage(const LayoutPage& page, double x, double y, double scale) override;
  void drawLine(Point start, Point end, double thickness, Rgb colour) override;
  void drawRectangle(const Rect& rect, double borderWidth, Rgb colour) override;
  void drawText(const HelveticaText& text) override;
  void placeOrigin(const Rect& box) override;

 private:
  FacePoint onFace(Point point) const;
  // A stroke's width on the face: lengths scale by the square root of the matrix's determinant.
  double strokeWidth(double width) const;
  void addStroke(std::vector<FacePoint> points, bool closed, double width, Rgb colour);

  FaceDescription& face_;
  Matrix transform_{1, 0, 0, 1, 0, 0};
  std::vector<Matrix> saved_;
};

class FaceRecorder : public FaceTarget {
 public:
  // Records the faces `wanted` (1-based), or every face when none is named.
  explicit FaceRecorder(std::set<int> wanted = {}) : wanted_(std::move(wanted)) {}

  FaceCanvas* nextSheet(Size size) override;
  void setDuplex(Duplex) override {}

  // Every face the layout made, recorded or not.
  int sheetsMade() const { return sheetsMade_; }
  // The recorded faces in the layout's order.
  std::vector<FaceDescription>& faces() { return faces_; }

 private:
  std::set<int> wanted_;
  int sheetsMade_ = 0;
  std::vector<FaceDescription> faces_;
  std::optional<RecordingCanvas> canvas_;
};

}  // namespace plicora
