// Handing a staged package to the desktop's software installer. GIO reads the desktop's
// application folders once per process, so each case runs in a fresh child process of its own
// with folders that the test makes: a fake installer registered for Debian packages, or none.
#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/worker_pool.h"
#include "bridge/command_table.h"
#include "update/loopback_https_server.h"
#include "update/package_installer.h"
#include "update/release_fixtures.h"
#include "update/update_commands.h"
#include "update/update_error.h"
#include "update/update_service.h"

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

// ---- The update flow as the page drives it, against the fake update server ----------------------

// The commands of the flow and what they answered, in order.
struct FlowRecord {
  GApplication* program = nullptr;
  const CommandTable* commands = nullptr;
  std::vector<std::string> answers;
};

std::string answerText(const std::string& command, const Outcome& outcome) {
  return command + (outcome.succeeded ? " answered " + outcome.value.dump()
                                      : " failed with " + outcome.failure);
}

// A failure ends the flow, and the program with it, as the page would stop asking.
void stopUnlessAnswered(FlowRecord& flow, const Outcome& outcome) {
  if (!outcome.succeeded) {
    g_application_quit(flow.program);
  }
}

void downloadAndInstall(FlowRecord& flow, std::int64_t rid) {
  flow.commands->dispatch("download_and_install", {{"rid", rid}}, Reply([&flow](Outcome outcome) {
                            flow.answers.push_back(answerText("download_and_install", outcome));
                            stopUnlessAnswered(flow, outcome);
                          }));
}

void checkThenInstall(GApplication*, gpointer data) {
  auto& flow = *static_cast<FlowRecord*>(data);
  g_application_hold(flow.program);
  flow.commands->dispatch(
      "check_update", Json::object(), Reply([&flow](Outcome outcome) {
        flow.answers.push_back(outcome.succeeded
                                   ? "check_update offered " + outcome.value["version"].dump()
                                   : answerText("check_update", outcome));
        stopUnlessAnswered(flow, outcome);
        if (outcome.succeeded) {
          downloadAndInstall(flow, outcome.value["rid"].get<std::int64_t>());
        }
      }));
}

// A guard against a program that never ends, which the expectations then report.
gboolean giveUp(gpointer data) {
  g_application_quit(static_cast<FlowRecord*>(data)->program);
  return G_SOURCE_REMOVE;
}

// Runs check_update and download_and_install in a program of their own, as the page asks for
// them, and reports on standard error what each answered, whether the installer received the
// package and whether the program ended without being told to by the test.
void runUpdateFlow(const testing::ReleaseFixtures& fixtures) {
  std::string folder = isolateDesktopFolders();
  std::string receivedPath = folder + "/received.deb";
  registerFakeInstaller(folder, receivedPath);
  testing::LoopbackHttpsServer server(fixtures.certificateFile, fixtures.keyFile);
  const std::vector<std::uint8_t> package(kPackage, kPackage + sizeof kPackage - 1);
  server.serve("/release.deb", {200, "application/octet-stream", kPackage, ""});
  server.serve(
      "/dl/linux/latest.json",
      {200, "application/json",
       R"({"version":"2.2.0","platforms":{"linux-x86_64-deb":{"url":")" +
           server.url("/release.deb") + R"(","signature":")" + fixtures.sign(package) + R"("}}})",
       ""});
  ConfiguredUpdates updates{std::make_unique<UpdateService>(
                                UpdaterConfig{server.url("/dl/linux/latest.json"),
                                              fixtures.releasePublicKey, "2.1.1", fixtures.caFile}),
                            std::nullopt};
  WorkerPool workers(1);
  CommandTable commands;
  addUpdateCommands(commands, updates, workers);

  FlowRecord flow;
  flow.commands = &commands;
  flow.program = g_application_new("app.plicora.UpdateFlowTest", G_APPLICATION_NON_UNIQUE);
  g_application_set_default(flow.program);
  g_signal_connect(flow.program, "activate", G_CALLBACK(checkThenInstall), &flow);
  guint guard = g_timeout_add_seconds(120, giveUp, &flow);
  g_application_run(flow.program, 0, nullptr);
  const bool guardFired = g_main_context_find_source_by_id(nullptr, guard) == nullptr;
  if (!guardFired) {
    g_source_remove(guard);
  }
  workers.stop();

  std::string afterwards = "no answer";
  commands.dispatch("relaunch", Json::object(), Reply([&afterwards](Outcome outcome) {
                      afterwards = answerText("relaunch", outcome);
                    }));
  const std::optional<std::string> problem = problemWithReceived(receivedPath);
  for (const std::string& answer : flow.answers) {
    std::fprintf(stderr, "%s\n", answer.c_str());
  }
  std::fprintf(stderr, "%s\n%s\nprogram %s\n", afterwards.c_str(),
               problem ? problem->c_str() : "installer received the package",
               guardFired ? "still running after two minutes" : "ended");
  g_object_unref(flow.program);
}

TEST_F(PackageHandoverTest, DownloadAndInstallHandsThePackageToTheInstallerAndEndsTheProgram) {
  EXPECT_EXIT(
      {
        testing::ReleaseFixtures fixtures;
        if (auto missing = testing::ReleaseFixtures::make(fixtures)) {
          std::fprintf(stderr, "the update flow cannot run: %s\n", missing->c_str());
          std::exit(1);
        }
        // The staged package and the desktop folders land in the fixtures' folder.
        g_setenv("TMPDIR", fixtures.folder.c_str(), TRUE);
        runUpdateFlow(fixtures);
        fixtures.remove();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0),
      "check_update offered \"2.2.0\"\n"
      "download_and_install answered null\n"
      "relaunch failed with unknown command \"relaunch\"\n"
      "installer received the package\n"
      "program ended\n");
}

}  // namespace
}  // namespace plicora::host
