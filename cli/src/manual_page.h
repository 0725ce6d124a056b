// The manual page of plicora-impose, in the man macros, made from the layout table: every layout
// with its flags, the values each takes and its default.
#pragma once

#include <string>

namespace plicora::cli {

std::string manualPage();

}  // namespace plicora::cli
