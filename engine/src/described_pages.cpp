/*
 * Lets the faces described by one layout step serve as the source pages of the next. pages()
 * numbers each face by its position in faces_, and flattened() uses that number to look the face
 * up again and put its items in place of the page item. One level is replaced: page items inside
 * the looked-up face stay page items, moved by the placement.
 */
#include "described_pages.h"

#include <cmath>
#include <type_traits>

#include "face_recorder.h"
#include "page_boxes.h"

namespace plicora {
namespace {

FacePolygon transformPolygon(const Matrix& matrix, const FacePolygon& polygon) {
  FacePolygon moved;
  moved.reserve(polygon.size());
  for (const auto& [x, y] : polygon) {
    moved.push_back(transformPoint(matrix, x, y));
  }
  return moved;
}

// The item's own clips taken through the placement, then the placement's clips.
std::vector<FacePolygon> placedClip(const std::vector<FacePolygon>& own, const FacePageItem& at) {
  std::vector<FacePolygon> clip;
  for (const FacePolygon& polygon : own) {
    clip.push_back(transformPolygon(at.matrix, polygon));
  }
  // Already in the outer face's coordinates, so these are copied without the matrix.
  clip.insert(clip.end(), at.clip.begin(), at.clip.end());
  return clip;
}

FaceItem placed(const FaceItem& item, const FacePageItem& at) {
  return std::visit(
      [&](const auto& drawn) -> FaceItem {
        using Kind = std::decay_t<decltype(drawn)>;
        Kind moved = drawn;
        moved.clip = placedClip(drawn.clip, at);
        if constexpr (std::is_same_v<Kind, FaceStrokeItem>) {
          moved.points = transformPolygon(at.matrix, drawn.points);
          const auto& [a, b, c, d, e, f] = at.matrix;
          // A line has a single width, so it grows by the square root of the area factor: at half
          // size the determinant is 0.25 and the width halves.
          moved.width = drawn.width * std::sqrt(std::abs(a * d - b * c));
        } else {
          moved.matrix = composeMatrices(drawn.matrix, at.matrix);
        }
        return moved;
      },
      item);
}

}  // namespace

std::vector<LayoutPage> DescribedPages::pages(const std::string& sourceBox) {
  std::vector<LayoutPage> pages;
  for (const FaceDescription& face : faces_) {
    checkSourceBoxName(sourceBox);
    pages.push_back({{{0, 0, face.size.width, face.size.height}, 0}, pages.size()});
  }
  return pages;
}

FaceDescription DescribedPages::flattened(const FaceDescription& face) const {
  FaceDescription flat{face.sheet, face.size, {}};
  for (const FaceItem& item : face.items) {
    const auto* at = std::get_if<FacePageItem>(&item);
    if (at == nullptr) {
      flat.items.push_back(item);
      continue;
    }
    // Inserted where the placement stood, which keeps the drawing order; an empty face adds
    // nothing.
    for (const FaceItem& inner : faces_[static_cast<std::size_t>(at->page)].items) {
      flat.items.push_back(placed(inner, *at));
    }
  }
  return flat;
}

}  // namespace plicora
