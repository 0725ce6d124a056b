// Margin cropping: the same margin cut from every side of every page, unscaled.
#include <algorithm>
#include <cmath>

#include "geometry.h"
#include "layouts.h"
#include "numbering_text.h"

namespace plicora {

SharedBytes cropMargins(const SharedBytes& source, double marginPt) {
  LayoutRun run(source);
  return cropMargins(run, marginPt);
}

SharedBytes cropMargins(LayoutRun& run, double marginPt) {
  // Nothing to cut: the input is not even read.
  if (!(marginPt > 0)) {
    return run.unchanged();
  }
  if (std::isinf(marginPt)) {
    throw EngineError("cropMargins: the margin must be a finite number of points (got " +
                      shortestNumberText(marginPt) + ").");
  }
  requireWritableOption("marginPt", marginPt);
  return run.draw([&](LayoutSource& source, FaceTarget& target) {
    // Cropping always works on the MediaBox, as a viewer shows the page.
    for (const LayoutPage& entry : source.pages("media")) {
      const Size shown = displayedSize(entry.info);
      // Never smaller than 1 point either way.
      FaceCanvas* page = target.nextSheet(
          {std::max(1.0, shown.width - 2 * marginPt), std::max(1.0, shown.height - 2 * marginPt)});
      if (page == nullptr) {
        continue;
      }
      drawPlaced(*page, &entry, {-marginPt, -marginPt, shown.width, shown.height}, "noScale");
    }
  });
}

}  // namespace plicora
