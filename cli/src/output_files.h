// Reading inputs and writing outputs, standard input and output included. An output file is
// never left half-written: it is written to a temporary file beside it and renamed over it only
// once complete.
#pragma once

#include <cstddef>
#include <string>

#include "plicora/engine.h"

namespace plicora::cli {

// The most bytes an input may have: 4 GiB.
inline constexpr std::size_t kLargestInput = std::size_t{4} << 30;

// The file's bytes, or standard input's for "-". Fails with a message naming the file, also for
// what is not a regular file (a folder, a device, a FIFO) and for more than `limit` bytes.
SharedBytes readInput(const std::string& path, std::size_t limit = kLargestInput);

// Writes the bytes to the file (through a temporary file beside it), or to standard output for
// "-". Fails with a message naming the file; a failed write leaves the target as it was. A file
// that is replaced keeps its permission bits, a new one gets 0666 less the umask; a target that
// is not a regular file (a FIFO, a device, a folder) is refused.
void writeOutput(const std::string& path, const Bytes& bytes);

}  // namespace plicora::cli
