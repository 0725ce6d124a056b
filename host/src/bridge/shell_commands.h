// The shell's own commands: the PDF paths of the program's command line.
#pragma once

#include <string>
#include <vector>

#include "bridge/command_table.h"

namespace plicora::host {

// `launch_files`: pdf_arguments of the program's own argument list, the same at every call.
void addShellCommands(CommandTable& table, std::vector<std::string> launchArguments);

}  // namespace plicora::host
