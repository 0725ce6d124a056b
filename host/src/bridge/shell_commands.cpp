/*
 * Works out the launch paths once, when the command is added, and answers each call with a copy.
 */
#include "bridge/shell_commands.h"

#include "app/launch_arguments.h"

namespace plicora::host {

void addShellCommands(CommandTable& table, std::vector<std::string> launchArguments) {
  table.add("launch_files", [paths = Json(pdf_arguments(launchArguments))](
                                const Json&, Reply reply) { std::move(reply).resolve(paths); });
}

}  // namespace plicora::host
