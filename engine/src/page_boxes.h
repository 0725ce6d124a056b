// PAGE BOXES AND ROTATION of source pages, with the inheritance rules of the page tree.
#pragma once

#include <string>

#include "plicora/engine.h"
#include "source_document.h"

namespace plicora {

// Only /MediaBox is required. /MediaBox and /CropBox are inherited from ancestors; the fallback
// for /CropBox is /MediaBox. /TrimBox, /BleedBox and /ArtBox are read from the page alone, with
// /CropBox as their fallback. A box written with its corners in the other order is normalised,
// so widths and heights are never negative. A box that is needed and is not an array of four
// finite numbers fails with a message naming the page.
Rect getMediaBox(const SourcePage& page);
Rect getCropBox(const SourcePage& page);
Rect getTrimBox(const SourcePage& page);
Rect getBleedBox(const SourcePage& page);
Rect getArtBox(const SourcePage& page);

// /Rotate, inherited, exactly as stored; 0 when absent. One that is not a finite number fails.
double getRotation(const SourcePage& page);

// Fails for a name that is not one of "media", "crop", "trim", "bleed", "art".
void checkSourceBoxName(const std::string& sourceBox);
// The box named by a source box name ("media", "crop", "trim", "bleed", "art").
Rect readBox(const SourcePage& page, const std::string& sourceBox);
PageInfo readPageInfo(const SourcePage& page, const std::string& sourceBox);

}  // namespace plicora
