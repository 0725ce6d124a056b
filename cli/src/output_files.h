// Reading inputs and writing outputs, standard input and output included. An output file is
// never left half-written: it is written to a temporary file beside it and renamed over it only
// once complete.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "plicora/engine.h"

namespace plicora::cli {

// An input file (not standard input), open for reading for as long as it lives. Fails with a
// message naming the file, also for what is not a regular file (a folder, a device, a FIFO).
class InputFile {
 public:
  explicit InputFile(const std::string& path);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  int descriptor() const { return descriptor_; }
  // Passes the whole file, from its start, to the sink in parts.
  void copyTo(const OutputSink& sink) const;

 private:
  std::string path_;
  int descriptor_;
};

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

// Makes an output by passing it, in parts, to the sink it is given.
using MakeOutput = std::function<void(const OutputSink& sink)>;
// Writes what `make` passes to its sink in the same way. A failure of `make` also leaves the
// target as it was (standard output has what was passed so far).
void writeOutputFrom(const std::string& path, const MakeOutput& make);

}  // namespace plicora::cli
