/*
 * Reads a source page's boxes and rotation and works out how the rotated page is shown. Media box,
 * crop box and rotation come from the values already resolved in SourcePage, the other boxes from
 * the page's own dictionary. Box names are looked up in one table, so checking a name and reading
 * by it accept the same set. The rotation stays as stored until displayedSize and embeddingMatrix
 * normalise it, which keeps those two in agreement.
 */
#include "page_boxes.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace plicora {
namespace {

std::string pageLabel(const SourcePage& page) {
  return "Page " + std::to_string(page.number);
}

// A box array [a b c d] gives x = a, y = b, width = c − a, height = d − b, with the corners
// put in order so that the width and height are never negative.
Rect boxFrom(const SourcePage& page, QPDFObjectHandle box, const char* key) {
  std::array<double, 4> edges{};
  bool readable = box.isArray() && box.getArrayNItems() == 4;
  for (int i = 0; readable && i < 4; ++i) {
    QPDFObjectHandle item = box.getArrayItem(i);
    readable = item.isNumber() && std::isfinite(item.getNumericValue());
    edges[i] = readable ? item.getNumericValue() : 0;
  }
  if (!readable) {
    throw EngineError(pageLabel(page) + ": its " + key + " is not an array of four numbers");
  }
  // [612 792 0 0] gives x = 0, y = 0, width = 612, height = 792, the same as [0 0 612 792].
  double left = std::min(edges[0], edges[2]);
  double bottom = std::min(edges[1], edges[3]);
  return {left, bottom, std::max(edges[0], edges[2]) - left, std::max(edges[1], edges[3]) - bottom};
}

// A box read from the page itself only, with the crop box as its fallback.
Rect ownBoxOrCropBox(const SourcePage& page, const char* key) {
  QPDFObjectHandle dict = page.dict;
  QPDFObjectHandle box = dict.getKey(key);
  // Only an absent or null box falls back; one that is present but malformed fails in boxFrom.
  return box.isNull() ? getCropBox(page) : boxFrom(page, box, key);
}

}  // namespace

Rect getMediaBox(const SourcePage& page) {
  QPDFObjectHandle box = page.mediaBox;
  if (box.isNull()) {
    throw EngineError(pageLabel(page) + " has no /MediaBox");
  }
  return boxFrom(page, box, "/MediaBox");
}

Rect getCropBox(const SourcePage& page) {
  QPDFObjectHandle box = page.cropBox;
  return box.isNull() ? getMediaBox(page) : boxFrom(page, box, "/CropBox");
}

Rect getTrimBox(const SourcePage& page) {
  return ownBoxOrCropBox(page, "/TrimBox");
}
Rect getBleedBox(const SourcePage& page) {
  return ownBoxOrCropBox(page, "/BleedBox");
}
Rect getArtBox(const SourcePage& page) {
  return ownBoxOrCropBox(page, "/ArtBox");
}

double getRotation(const SourcePage& page) {
  QPDFObjectHandle rotate = page.rotate;
  if (rotate.isNull()) {
    return 0;
  }
  if (!rotate.isNumber() || !std::isfinite(rotate.getNumericValue())) {
    throw EngineError(pageLabel(page) + ": its /Rotate is not a number");
  }
  return rotate.getNumericValue();
}

namespace {

using BoxGetter = Rect (*)(const SourcePage&);

BoxGetter boxGetter(const std::string& sourceBox) {
  static constexpr std::pair<std::string_view, BoxGetter> kBoxes[] = {{"media", getMediaBox},
                                                                      {"crop", getCropBox},
                                                                      {"trim", getTrimBox},
                                                                      {"bleed", getBleedBox},
                                                                      {"art", getArtBox}};
  for (const auto& [name, getter] : kBoxes) {
    if (name == sourceBox) {
      return getter;
    }
  }
  throw EngineError("Unknown source box \"" + sourceBox +
                    "\". Valid: media, crop, trim, bleed, art.");
}

}  // namespace

void checkSourceBoxName(const std::string& sourceBox) {
  // Called for its exception alone; the getter is dropped, so a name can be checked before there
  // is a page.
  boxGetter(sourceBox);
}

Rect readBox(const SourcePage& page, const std::string& sourceBox) {
  return boxGetter(sourceBox)(page);
}

PageInfo readPageInfo(const SourcePage& page, const std::string& sourceBox) {
  return {readBox(page, sourceBox), getRotation(page)};
}

int normalizeRotation(double angle) {
  // NaN or an infinity would reach the cast to int below as NaN, which is undefined behaviour.
  if (!std::isfinite(angle)) {
    return 0;
  }
  // R = angle / 90 rounded with halves upward; R × 90 reduced into 0…359 is 90 × (R mod 4),
  // worked out on R so that huge angles stay exact.
  double quarters = std::floor(angle / 90 + 0.5);
  double turn = std::fmod(quarters, 4);
  return static_cast<int>(turn < 0 ? turn + 4 : turn) * 90;
}

Size displayedSize(const PageInfo& info) {
  int r = normalizeRotation(info.rotation);
  if (r == 90 || r == 270) {
    return {info.box.height, info.box.width};
  }
  return {info.box.width, info.box.height};
}

// Turns the box clockwise by its rotation and moves it so that its shown lower-left corner is at
// the origin, filling exactly displayedSize. For the box 0, 0, 612, 792 at 90, the point (0, 0)
// lands at (0, 612) and (612, 792) at (792, 0). The default case is rotation 0, a plain shift.
Matrix embeddingMatrix(const PageInfo& info) {
  const auto& [x, y, w, h] = info.box;
  switch (normalizeRotation(info.rotation)) {
    case 90:
      return {0, -1, 1, 0, -y, x + w};
    case 180:
      return {-1, 0, 0, -1, x + w, y + h};
    case 270:
      return {0, 1, -1, 0, y + h, -x};
    default:
      return {1, 0, 0, 1, -x, -y};
  }
}

}  // namespace plicora
