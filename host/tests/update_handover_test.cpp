// Handing a staged package to the desktop's software installer. GIO reads the desktop's
// application folders once per process, so each case runs in a fresh child process of its own
// with folders that the test makes: a fake installer registered for Debian packages, or none.
#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "update/package_installer.h"
#include "update/update_error.h"

namespace plicora::host {
namespace {

constexpr char kPackage[] =
    "!<arch>\ndebian-binary   0           0     0     100644  4         `\n2.0\n";

std::string writeFile(const std::string& path, const std::string& text, int mode = 0644) {
  g_file_set_contents(path.c_str(), text.c_str(), static_cast<gssize>(text.size()), nullptr);
  g_chmod(path.c_str(), mode);
  return path;
}

void removeFolder(const std::string& folder) {
  const char* argv[] = {"rm", "-rf", "--", folder.c_str(), nullptr};
  g_spawn_sync(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr,
               nullptr, nullptr, nullptr, nullptr);
}

std::string folderOf(const std::string& path) {
  g_autofree char* folder = g_path_get_dirname(path.c_str());
  return folder;
}

// Points GIO at new, empty desktop folders under a new folder, which it returns.
std::string isolateDesktopFolders() {
  g_autofree char* root = g_dir_make_tmp("plicora-handover-XXXXXX", nullptr);
  std::string folder = root;
  for (const char* sub : {"/data/applications", "/config", "/system"}) {
    g_mkdir_with_parents((folder + sub).c_str(), 0700);
  }
  g_setenv("XDG_DATA_HOME", (folder + "/data").c_str(), TRUE);
  g_setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), TRUE);
  g_setenv("XDG_DATA_DIRS", (folder + "/system").c_str(), TRUE);
  return folder;
}

// Registers a fake software installer that copies the package it is given to `received`.
void registerFakeInstaller(const std::string& folder, const std::string& received) {
  std::string script = writeFile(folder + "/install.sh",
                                 "#!/bin/sh\ncp \"$1\" \"" + received + ".part\" && mv \"" +
                                     received + ".part\" \"" + received + "\"\n",
                                 0755);
  writeFile(folder + "/data/applications/fake-installer.desktop",
            "[Desktop Entry]\nType=Application\nName=Fake installer\nExec=" + script +
                " %f\nMimeType=" + kDebianPackageType + ";\n");
  writeFile(folder + "/config/mimeapps.list", std::string("[Default Applications]\n") +
                                                  kDebianPackageType + "=fake-installer.desktop\n");
}

// Waits for the installer process that the program started, giving up after a generous while;
// says what is wrong with what it received, or nothing when that is the package.
std::optional<std::string> problemWithReceived(const std::string& received) {
  for (int wait = 0; wait < 3000 && !g_file_test(received.c_str(), G_FILE_TEST_EXISTS); ++wait) {
    g_usleep(20'000);
  }
  g_autofree char* contents = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(received.c_str(), &contents, &length, nullptr)) {
    return "expected the installer to copy the package to " + received + " within 60 s; it did not";
  }
  if (std::string(contents, length) != kPackage) {
    return "expected the installer to receive the package's " +
           std::to_string(sizeof kPackage - 1) + " bytes; it received " + std::to_string(length) +
           " other bytes";
  }
  return std::nullopt;
}

// Ends a child process: status 0, or 1 with the reason on its error output, where the parent's
// failure shows it.
[[noreturn]] void exitWith(const std::optional<std::string>& problem) {
  if (problem) {
    std::fprintf(stderr, "%s\n", problem->c_str());
  }
  std::exit(problem ? 1 : 0);
}

class PackageHandoverTest : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(PackageHandoverTest, OpensThePackageWithTheRegisteredInstaller) {
  EXPECT_EXIT(
      {
        std::string folder = isolateDesktopFolders();
        std::string receivedPath = folder + "/received.deb";
        registerFakeInstaller(folder, receivedPath);
        std::string staged = stageUpdatePackage(
            std::span(reinterpret_cast<const std::uint8_t*>(kPackage), sizeof kPackage - 1));
        openWithSoftwareInstaller(staged);
        const std::optional<std::string> problem = problemWithReceived(receivedPath);
        removeFolder(folderOf(staged));
        removeFolder(folder);
        exitWith(problem);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(PackageHandoverTest, FailsAndRemovesThePackageWithoutAnInstaller) {
  EXPECT_EXIT(
      {
        std::string folder = isolateDesktopFolders();
        std::string staged = stageUpdatePackage(
            std::span(reinterpret_cast<const std::uint8_t*>(kPackage), sizeof kPackage - 1));
        try {
          openWithSoftwareInstaller(staged);
        } catch (const UpdateError& error) {
          std::fprintf(stderr, "%s\n", error.what());
          const bool removed = !g_file_test(folderOf(staged).c_str(), G_FILE_TEST_EXISTS);
          removeFolder(folder);
          exitWith(removed
                       ? std::nullopt
                       : std::optional<std::string>("expected the staged package to be removed; " +
                                                    folderOf(staged) + " is still there"));
        }
        removeFolder(folder);
        exitWith("expected the hand-over to fail without an installer; it succeeded");
      },
      ::testing::ExitedWithCode(0), "no application is registered to install Debian packages");
}

}  // namespace
}  // namespace plicora::host
