// Running a command line: counting pages, or imposing one input into one output, or many inputs
// into an output folder in parallel.
#pragma once

#include <ostream>

#include "command_line.h"

namespace plicora::cli {

inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// Runs the invocation and returns the exit status: 0, kExitFailed when an input could not be
// counted, imposed or written (others still are), kExitUsage for outputs that would collide.
// Each failure is one line "plicora-impose: <message>" on `errors`.
int runInvocation(const Invocation& invocation, std::ostream& out, std::ostream& errors);

}  // namespace plicora::cli
