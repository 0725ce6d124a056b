// Where the program's command sets join the bridge, once, before the main window opens.
#pragma once

#include <string>
#include <vector>

#include "bridge/command_table.h"

namespace plicora::host {

// Adds every command the page may invoke. `launchArguments` is the program's own argument
// list, its path first, as valid UTF-8 texts.
void registerCommandSets(CommandTable& table, const std::vector<std::string>& launchArguments);

}  // namespace plicora::host
