#include "update/update_commands.h"

#include <gio/gio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <utility>

#include "base/background_work.h"
#include "update/package_installer.h"
#include "update/update_build_settings.h"
#include "update/update_error.h"

namespace plicora::host {
namespace {

// What the kernel adds to the link of a running executable whose file was replaced or removed.
constexpr char kReplacedFileMark[] = " (deleted)";

void checkUpdateCommand(const ConfiguredUpdates& configured, WorkerPool& workers, Reply reply) {
  if (configured.refusal) {
    std::move(reply).reject(*configured.refusal);
    return;
  }
  if (!configured.service) {
    std::move(reply).resolve(nullptr);
    return;
  }
  runInBackground<Json>(
      workers,
      [service = configured.service.get()] {
        std::optional<UpdateRecord> update = service->check();
        return update ? toJson(*update) : Json(nullptr);
      },
      [reply = std::make_shared<Reply>(std::move(reply))](WorkResult<Json> result) {
        if (!result.value) {
          std::move(*reply).reject(std::move(result.failure));
          return;
        }
        std::move(*reply).resolve(std::move(*result.value));
      });
}

// The package goes to the desktop's software installer, which replaces the program; this
// instance ends at once so that the installer finds it closed. The page attaches no listener
// to the download's progress.
void downloadAndInstallCommand(const ConfiguredUpdates& configured, WorkerPool& workers,
                               std::int64_t rid, Reply reply) {
  if (!configured.service) {
    std::move(reply).reject("there is no update with the handle " + std::to_string(rid));
    return;
  }
  runInBackground<std::string>(
      workers,
      [service = configured.service.get(), rid] {
        return stageUpdatePackage(service->downloadVerified(rid, {}));
      },
      [reply = std::make_shared<Reply>(std::move(reply))](WorkResult<std::string> staged) {
        if (!staged.value) {
          std::move(*reply).reject(std::move(staged.failure));
          return;
        }
        try {
          openWithSoftwareInstaller(*staged.value);
        } catch (const UpdateError& error) {
          std::move(*reply).reject(error.what());
          return;
        }
        std::move(*reply).resolve(nullptr);
        if (GApplication* application = g_application_get_default()) {
          g_application_quit(application);
        }
      });
}

// The program replaces itself with a fresh start of its executable, with its own arguments; only
// a failure returns. The executable is taken by its path rather than as the running file, so
// that a program replaced on disk starts in its new version.
void relaunchCommand(const std::vector<std::string>& launchArguments, Reply reply) {
  g_autoptr(GError) error = nullptr;
  g_autofree char* executable = g_file_read_link("/proc/self/exe", &error);
  if (executable == nullptr) {
    std::move(reply).reject(std::string("Plicora could not be restarted: ") + error->message);
    return;
  }
  if (g_str_has_suffix(executable, kReplacedFileMark)) {
    executable[strlen(executable) - strlen(kReplacedFileMark)] = '\0';
  }
  std::vector<char*> argv;
  if (launchArguments.empty()) {
    argv.push_back(executable);
  }
  for (const std::string& argument : launchArguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  execv(executable, argv.data());
  std::move(reply).reject(std::string("Plicora could not be restarted: ") + std::strerror(errno));
}

}  // namespace

ConfiguredUpdates updatesFromBuildSettings() {
  if (std::string_view(kUpdateHost).empty() || std::string_view(kUpdatePublicKey).empty()) {
    return {};
  }
  try {
    return {std::make_unique<UpdateService>(UpdaterConfig{
                linuxUpdateEndpoint(kUpdateHost), kUpdatePublicKey, PLICORA_VERSION, {}}),
            std::nullopt};
  } catch (const UpdateError& error) {
    std::cerr << "plicora: " << error.what() << '\n';
    return {nullptr, error.what()};
  }
}

void addUpdateCommands(CommandTable& table, const ConfiguredUpdates& updates, WorkerPool& workers,
                       const std::vector<std::string>& launchArguments) {
  table.add("check_update", [&updates, &workers](const Json&, Reply reply) {
    checkUpdateCommand(updates, workers, std::move(reply));
  });
  table.add("download_and_install", [&updates, &workers](const Json& args, Reply reply) {
    std::int64_t rid = requireInt(args, "download_and_install", "rid");
    downloadAndInstallCommand(updates, workers, rid, std::move(reply));
  });
  table.add("relaunch", [launchArguments](const Json&, Reply reply) {
    relaunchCommand(launchArguments, std::move(reply));
  });
}

}  // namespace plicora::host
