#include "update/update_commands.h"

#include <gio/gio.h>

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

// The package goes to the desktop's software installer, which asks the user and installs it in
// its own time; the program cannot tell when it has, so it does not start itself again. It answers
// the page and ends at once, so that the installer finds it closed and the next start is the new
// version. The page attaches no listener to the download's progress.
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

void addUpdateCommands(CommandTable& table, const ConfiguredUpdates& updates, WorkerPool& workers) {
  table.add("check_update", [&updates, &workers](const Json&, Reply reply) {
    checkUpdateCommand(updates, workers, std::move(reply));
  });
  table.add("download_and_install", [&updates, &workers](const Json& args, Reply reply) {
    std::int64_t rid = requireInt(args, "download_and_install", "rid");
    downloadAndInstallCommand(updates, workers, rid, std::move(reply));
  });
}

}  // namespace plicora::host
