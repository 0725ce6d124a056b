/*
 * Stages a Debian package in a private temporary folder and hands it to the desktop's software
 * installer through GIO. The path returned by stageUpdatePackage is what openWithSoftwareInstaller
 * expects, since cleanup deletes the package and then its parent folder.
 */
#include "update/package_installer.h"

#include <gio/gio.h>
#include <glib/gstdio.h>

#include "update/installer_kind.h"
#include "update/update_error.h"

namespace plicora::host {
namespace {

constexpr char kPackageName[] = "plicora-update.deb";

// The file goes first because g_rmdir removes only an empty folder. Results are ignored, so this
// also works when the package was never written.
void removeStagedPackage(const std::string& packagePath) {
  g_remove(packagePath.c_str());
  g_autofree char* folder = g_path_get_dirname(packagePath.c_str());
  g_rmdir(folder);
}

}  // namespace

std::string stageUpdatePackage(std::span<const std::uint8_t> file) {
  if (recogniseInstaller(file) != InstallerKind::kDebianPackage) {
    throw UpdateError("invalid updater binary format");
  }
  g_autoptr(GError) error = nullptr;
  // g_dir_make_tmp creates the folder with mode 0700 under a fresh random name.
  g_autofree char* folder = g_dir_make_tmp("plicora-update-XXXXXX", &error);
  if (folder == nullptr) {
    throw UpdateError(std::string("the update could not be saved: ") + error->message);
  }
  g_autofree char* path = g_build_filename(folder, kPackageName, nullptr);
  // The consistent mode writes a temporary file and renames it into place, so a partly written
  // package does not appear under this path.
  if (!g_file_set_contents_full(path, reinterpret_cast<const char*>(file.data()),
                                static_cast<gssize>(file.size()), G_FILE_SET_CONTENTS_CONSISTENT,
                                0600, &error)) {
    std::string message = std::string("the update could not be saved: ") + error->message;
    removeStagedPackage(path);
    throw UpdateError(message);
  }
  return path;
}

void openWithSoftwareInstaller(const std::string& packagePath) {
  g_autoptr(GAppInfo) installer = g_app_info_get_default_for_type(kDebianPackageType, FALSE);
  if (installer == nullptr) {
    removeStagedPackage(packagePath);
    throw UpdateError("no application is registered to install Debian packages");
  }
  g_autoptr(GFile) package = g_file_new_for_path(packagePath.c_str());
  // A one-element list on the stack that borrows `package`; it must not be freed with the GList
  // functions.
  GList packages{package, nullptr, nullptr};
  g_autoptr(GError) error = nullptr;
  // A successful launch does not wait for the application to finish, so the package is left in
  // place for it to read.
  if (!g_app_info_launch(installer, &packages, nullptr, &error)) {
    removeStagedPackage(packagePath);
    throw UpdateError(std::string("the software installer could not be started: ") +
                      error->message);
  }
}

}  // namespace plicora::host
