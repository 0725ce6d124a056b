// The frame every layout runs in.
#pragma once

#include <functional>

#include "output_document.h"
#include "plicora/engine.h"
#include "source_document.h"

namespace plicora {

using DrawLayout = std::function<void(SourceDocument& source, OutputDocument& output)>;

// Loads the source; a source without pages is returned as the very same buffer. Otherwise the
// layout draws into a new output document, whose saved bytes are returned; in a file-to-file
// imposition, whose source the bytes stand in for, it is written to the imposition's sink and
// null is returned. The output asks print dialogs for one-sided printing at actual size; a layout
// that prints two-sided says so while it draws.
SharedBytes runLayout(const SharedBytes& source, const DrawLayout& draw);

}  // namespace plicora
