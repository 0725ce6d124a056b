// Reading inputs and writing outputs, standard input and output included. An output file is
// never left half-written: it is written to a temporary file beside it and renamed over it only
// once complete.
#pragma once

#include <string>

#include "plicora/engine.h"

namespace plicora::cli {

// The file's bytes, or standard input's for "-". Fails with a message naming the file.
SharedBytes readInput(const std::string& path);

// Writes the bytes to the file (through a temporary file beside it), or to standard output for
// "-". Fails with a message naming the file; a failed write leaves the target as it was.
void writeOutput(const std::string& path, const Bytes& bytes);

}  // namespace plicora::cli
