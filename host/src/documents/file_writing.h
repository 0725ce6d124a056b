// Writing whole files so that a reader sees either the previous file or the new one, never a part.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace plicora::host {

// An open file descriptor, closed exactly once.
class UniqueFd {
 public:
  explicit UniqueFd(int fd = -1) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd();

  int get() const { return fd_; }
  int release();

 private:
  int fd_;
};

// Opens a folder for writing files into it by name. Throws std::runtime_error naming the folder.
UniqueFd openFolder(const std::string& folder);

// Writes the bytes as `name` inside the open folder: a new temporary file beside it (links are
// never followed), flushed to disk, then renamed over `name`. On failure the temporary file is
// removed and a previous file of that name stays as it was. `shownPath` names the target in the
// error message.
void replaceFileInFolder(int folderFd, std::string_view name, std::span<const std::uint8_t> bytes,
                         const std::string& shownPath);

// replaceFileInFolder for a full path: the temporary file goes into the target's own folder, so
// the final rename never crosses file systems.
void replaceFile(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace plicora::host
