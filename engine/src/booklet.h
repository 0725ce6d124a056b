// What the booklet and the mini-booklet share: the page list with its optional leading blank,
// the output order of faces and the frame of one face.
#pragma once

#include <functional>
#include <vector>

#include "face_canvas.h"
#include "plicora/engine.h"

namespace plicora {

// Entries of the page list a plan addresses by index; a null entry is an empty page that
// draws nothing.
using PageList = std::vector<const LayoutPage*>;

// The pages in order, with one empty entry in front when prependBlank is set.
PageList withLeadingBlank(const std::vector<LayoutPage>& pages, bool prependBlank);

// The entry at a planned index; null for an empty half or cell.
inline const LayoutPage* entryAt(const PageList& list, const std::optional<int>& index) {
  return index ? list[static_cast<std::size_t>(*index)] : nullptr;
}

// Front faces and back faces of the sheets in output order: with manualDuplex all fronts in
// order, then all backs in reverse order; otherwise each front followed by its back.
template <typename Face>
std::vector<Face> inOutputOrder(const std::vector<Face>& fronts, const std::vector<Face>& backs,
                                bool manualDuplex) {
  std::vector<Face> faces;
  if (manualDuplex) {
    faces = fronts;
    faces.insert(faces.end(), backs.rbegin(), backs.rend());
    return faces;
  }
  for (std::size_t i = 0; i < fronts.size(); ++i) {
    faces.push_back(fronts[i]);
    faces.push_back(backs[i]);
  }
  return faces;
}

// The sheet of the options' paper, wide unless landscape is set.
Size bookletSheet(const BookletOptions& options);

// Adds one face of a sheet, unless only other faces are wanted: its pages drawn through the
// face's transform (a half turn and/or the mirror of the options), then the crop marks when
// asked for.
void drawSheetFace(FaceTarget& target, Size sheet, bool rotate180, const BookletOptions& options,
                   const std::function<void(FaceCanvas&)>& pages);

}  // namespace plicora
