// The output of an earlier step as a later step reads it, without a PDF being made: each
// described face is a page whose media box is the face, and a later description that places it
// is flattened into the source pages, lines and text the face holds.
#pragma once

#include <vector>

#include "face_canvas.h"
#include "plicora/engine.h"

namespace plicora {

class DescribedPages : public LayoutSource {
 public:
  // Every face of the earlier output, in order; they must outlive this.
  explicit DescribedPages(const std::vector<FaceDescription>& faces) : faces_(faces) {}

  // Every box of such a page is its media box: an output page has no other.
  std::vector<LayoutPage> pages(const std::string& sourceBox) override;
  std::size_t pageCount() const override { return faces_.size(); }

  // The face with each placed page of the earlier output replaced by what that page holds, its
  // matrix and clip applied to each of them.
  FaceDescription flattened(const FaceDescription& face) const;

 private:
  const std::vector<FaceDescription>& faces_;
};

}  // namespace plicora
