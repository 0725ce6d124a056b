/*
 * Keeps the files handed to printing in one per-user folder under the temporary root. Writing and
 * clearing out both open the folder without following a link, check owner and mode on the open
 * descriptor, and then name files relative to that descriptor, so a later change of what the path
 * names does not redirect them. Writing throws when the folder fails the check; clearing out
 * quietly returns.
 */
#include "documents/print_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <stdexcept>

namespace plicora::host {

namespace {

// A real folder (not a link), owned by this user and private to them.
bool isPrivateFolder(int folderFd) {
  struct stat info {};
  // The mask covers the set-id and sticky bits too, so 01700 fails just as 0755 does.
  return fstat(folderFd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
         (info.st_mode & 07777) == 0700;
}

UniqueFd openFolderNoFollow(const std::string& folder) {
  return UniqueFd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

}  // namespace

bool isBareFileName(std::string_view name) {
  // The explicit length 2 keeps the NUL in the search set; a plain literal would end at it.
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
  // An existing folder is no error here, since its owner and mode are checked below once it is
  // open.
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    throw std::runtime_error("can't make the print folder " + folder + ": " + g_strerror(errno));
  }
  UniqueFd opened = openFolderNoFollow(folder);
  if (opened.get() < 0) {
    throw std::runtime_error("can't open the print folder " + folder + ": " + g_strerror(errno));
  }
  if (!isPrivateFolder(opened.get())) {
    throw std::runtime_error("the print folder " + folder +
                             " is not a private folder of this user; remove it and try again");
  }
  return opened;
}

bool isInPrintFolder(std::string_view path, const std::string& temporaryRoot) {
  const std::string folder = printFolderPath(temporaryRoot) + "/";
  // With the folder /tmp/plicora-1000, /tmp/plicora-1000/a.pdf passes and
  // /tmp/plicora-1000/x/a.pdf does not, as x/a.pdf holds a slash.
  return path.starts_with(folder) && isBareFileName(path.substr(folder.size()));
}

void removeStalePrintFiles(const std::string& temporaryRoot, std::chrono::seconds lifetime) {
  UniqueFd folder = openFolderNoFollow(printFolderPath(temporaryRoot));
  if (folder.get() < 0 || !isPrivateFolder(folder.get())) {
    return;
  }
  // The listing owns a descriptor of its own; `folder` stays open for the removals.
  UniqueFd listed(dup(folder.get()));
  DIR* listing = listed.get() >= 0 ? fdopendir(listed.get()) : nullptr;
  if (listing == nullptr) {
    return;
  }
  // From here closedir closes this descriptor, so `listed` must let go of it or it would be closed
  // twice.
  listed.release();
  const std::time_t oldest = std::time(nullptr) - lifetime.count();
  while (const dirent* entry = readdir(listing)) {
    struct stat info {};
    // Links are examined themselves, so they count as not regular and stay.
    if (fstatat(folder.get(), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(info.st_mode) && info.st_mtime < oldest) {
      unlinkat(folder.get(), entry->d_name, 0);
    }
  }
  closedir(listing);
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
