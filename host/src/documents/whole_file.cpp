/*
 * Reads a regular file into memory through one descriptor, so the size check and the reads concern
 * the same file. The size taken at the start is a first guess that the reads then correct.
 */
#include "documents/whole_file.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "base/huge_pages.h"
#include "documents/file_writing.h"

namespace plicora::host {

namespace {

[[noreturn]] void failReading(const std::string& path, int error) {
  throw std::runtime_error("can't read " + path + ": " + g_strerror(error));
}

// Reads until `length` bytes are in or the file ends; answers how many came.
std::size_t readUpTo(int file, std::uint8_t* buffer, std::size_t length, const std::string& path) {
  std::size_t filled = 0;
  while (filled < length) {
    ssize_t count = read(file, buffer + filled, length - filled);
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count < 0) {
      failReading(path, errno);
    }
    if (count == 0) {
      break;
    }
    filled += static_cast<std::size_t>(count);
  }
  return filled;
}

}  // namespace

Bytes readWholeFile(const std::string& path) {
  UniqueFd file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat info {};
  if (file.get() < 0 || fstat(file.get(), &info) != 0) {
    failReading(path, errno);
  }
  if (!S_ISREG(info.st_mode)) {
    failReading(path, S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
  }
  const auto size = static_cast<std::size_t>(info.st_size);
  Bytes bytes;
  bytes.reserve(size);
  // The advice comes between reserve and resize, so it is in place before the buffer's contents
  // are first written.
  adviseHugePages(bytes.data(), size);
  bytes.resize(size);
  // A file that shrank leaves the buffer cut to what came; one that grew from 100 to 150 bytes
  // gets its last 50 from the loop below.
  bytes.resize(readUpTo(file.get(), bytes.data(), bytes.size(), path));
  std::uint8_t chunk[1 << 16];
  while (std::size_t count = readUpTo(file.get(), chunk, sizeof chunk, path)) {
    bytes.insert(bytes.end(), chunk, chunk + count);
  }
  return bytes;
}

}  // namespace plicora::host
