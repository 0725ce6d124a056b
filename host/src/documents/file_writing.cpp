#include "documents/file_writing.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <utility>

namespace plicora::host {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    UniqueFd old(std::exchange(fd_, other.release()));
  }
  return *this;
}

UniqueFd::~UniqueFd() {
  if (fd_ >= 0) {
    close(fd_);
  }
}

int UniqueFd::release() {
  return std::exchange(fd_, -1);
}

namespace {

[[noreturn]] void failWriting(const std::string& shownPath, int error) {
  throw std::runtime_error("can't write " + shownPath + ": " + g_strerror(error));
}

// A name no other file in the folder has: hidden, derived from the target's name, with random
// letters, short enough for any file system; O_EXCL makes a collision fail instead of reusing
// someone else's file.
std::string temporaryNameFor(std::string_view name) {
  static constexpr std::string_view letters =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string temporary = "." + std::string(name.substr(0, 200)) + ".";
  for (int i = 0; i < 8; ++i) {
    temporary += letters[g_random_int_range(0, static_cast<gint32>(letters.size()))];
  }
  return temporary;
}

// Writes every byte, flushes the file to disk and closes it; 0 or the error number.
int writeDurably(UniqueFd file, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    ssize_t written = write(file.get(), bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return written < 0 ? errno : EIO;
    }
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  if (fsync(file.get()) != 0 || close(file.release()) != 0) {
    return errno;
  }
  return 0;
}

// Creates the temporary file; a few tries cover the unlikely case of a name already taken.
std::pair<UniqueFd, std::string> createTemporary(int folderFd, std::string_view name,
                                                 const std::string& shownPath) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::string temporary = temporaryNameFor(name);
    int fd = openat(folderFd, temporary.c_str(),
                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
      return {UniqueFd(fd), temporary};
    }
    if (errno != EEXIST) {
      failWriting(shownPath, errno);
    }
  }
  failWriting(shownPath, EEXIST);
}

}  // namespace

UniqueFd openFolder(const std::string& folder) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    throw std::runtime_error("can't open the folder " + folder + ": " + g_strerror(errno));
  }
  return UniqueFd(fd);
}

void replaceFileInFolder(int folderFd, std::string_view name, std::span<const std::uint8_t> bytes,
                         const std::string& shownPath) {
  auto [file, temporary] = createTemporary(folderFd, name, shownPath);
  int error = writeDurably(std::move(file), bytes);
  if (error == 0 &&
      renameat(folderFd, temporary.c_str(), folderFd, std::string(name).c_str()) != 0) {
    error = errno;
  }
  if (error != 0) {
    unlinkat(folderFd, temporary.c_str(), 0);
    failWriting(shownPath, error);
  }
  // The rename is durable only once the folder itself is on disk; a failure here loses nothing
  // that was written, so it is not reported.
  fsync(folderFd);
}

void replaceFile(const std::string& path, std::span<const std::uint8_t> bytes) {
  g_autofree char* folder = g_path_get_dirname(path.c_str());
  g_autofree char* name = g_path_get_basename(path.c_str());
  if (path.empty() || path.back() == '/' || g_str_equal(name, ".") || g_str_equal(name, "..")) {
    throw std::runtime_error("can't write " + path + ": not a file name");
  }
  UniqueFd folderFd = openFolder(folder);
  replaceFileInFolder(folderFd.get(), name, bytes, path);
}

}  // namespace plicora::host
