// The layouts as runs of the layout frame: from bytes, from a file or from a kept document, every
// sheet or one alone. The public functions of the same names are their runs from bytes.
#pragma once

#include "layout_frame.h"
#include "plicora/engine.h"

namespace plicora {

SharedBytes imposeBooklet(LayoutRun& run, const BookletOptions& options);
SharedBytes imposeMiniBooklet(LayoutRun& run, const BookletOptions& options);
SharedBytes imposeNUp(LayoutRun& run, const NUpOptions& options);
SharedBytes imposeCutStack(LayoutRun& run, const CutStackOptions& options);
SharedBytes imposeRepeat(LayoutRun& run, const RepeatOptions& options);
SharedBytes numberPages(LayoutRun& run, const NumberingOptions& options);
SharedBytes cropMargins(LayoutRun& run, double marginPt);

}  // namespace plicora
