// The update commands the page invokes: check_update and download_and_install.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "base/worker_pool.h"
#include "bridge/command_table.h"
#include "update/update_service.h"

namespace plicora::host {

// The update service this build is configured for, or the reason it has none.
struct ConfiguredUpdates {
  // None when the build names no update host and key: check_update then answers null.
  std::unique_ptr<UpdateService> service;
  // Why a configured service was refused; check_update then fails with it.
  std::optional<std::string> refusal;
};

// The service of this build's update settings. A configuration that is refused is a start-up
// problem worth a line on standard error, not an end to the program.
ConfiguredUpdates updatesFromBuildSettings();

// Adds the update commands; checks and downloads run on `workers`. `updates` and `workers` must
// outlive the commands, and the workers must stop before the updates go. A download_and_install
// that hands the package to the software installer answers null, then ends the program.
void addUpdateCommands(CommandTable& table, const ConfiguredUpdates& updates, WorkerPool& workers);

}  // namespace plicora::host
