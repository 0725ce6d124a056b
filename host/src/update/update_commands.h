// The update commands the page invokes: check_update, download_and_install and relaunch.
#pragma once

#include <string>
#include <vector>

#include "bridge/command_table.h"

namespace plicora::host {

// Adds the update commands, with the update service this build is configured for (none when the
// build names no update host and key: check_update then answers null). `launchArguments` is the
// program's own argument list, its path first; relaunch starts the program again with it.
void addUpdateCommands(CommandTable& table, const std::vector<std::string>& launchArguments);

}  // namespace plicora::host
