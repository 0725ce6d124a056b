#include "documents/print_folder.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace plicora::host {

bool isBareFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

std::string printFolderPath(const std::string& temporaryRoot) {
  g_autofree char* path = g_build_filename(
      temporaryRoot.c_str(), ("plicora-" + std::to_string(geteuid())).c_str(), nullptr);
  return path;
}

UniqueFd openPrintFolder(const std::string& temporaryRoot) {
  std::string folder = printFolderPath(temporaryRoot);
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    throw std::runtime_error("can't make the print folder " + folder + ": " + g_strerror(errno));
  }
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    throw std::runtime_error("can't open the print folder " + folder + ": " + g_strerror(errno));
  }
  UniqueFd opened(fd);
  struct stat info {};
  if (fstat(opened.get(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid() ||
      (info.st_mode & 07777) != 0700) {
    throw std::runtime_error("the print folder " + folder +
                             " is not a private folder of this user; remove it and try again");
  }
  return opened;
}

std::string writePrintFile(const std::string& temporaryRoot, std::string_view name,
                           std::span<const std::uint8_t> bytes) {
  if (!isBareFileName(name)) {
    throw std::runtime_error("\"" + std::string(name) + "\" is not a plain file name");
  }
  UniqueFd folder = openPrintFolder(temporaryRoot);
  g_autofree char* path =
      g_build_filename(printFolderPath(temporaryRoot).c_str(), std::string(name).c_str(), nullptr);
  replaceFileInFolder(folder.get(), name, bytes, path);
  return path;
}

}  // namespace plicora::host
