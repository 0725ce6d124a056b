// The shell's own commands: the PDF paths of the program's command line, the page's log and the
// program's version.
#pragma once

#include <string>
#include <vector>

#include "bridge/command_table.h"

namespace plicora::host {

// `launch_files`: pdf_arguments of the program's own argument list, the same at every call.
// `log`: writes the page's `message` as one line to standard error (the web view's own console
// output is buffered by its process, so lines the program's users and tests wait for come here).
// `app_version`: the program's version.
void addShellCommands(CommandTable& table, std::vector<std::string> launchArguments);

}  // namespace plicora::host
