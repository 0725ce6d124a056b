/*
 * Registers three small handlers that resolve their own replies; the launch paths are worked out
 * once, at registration, and each call gets that same list.
 */
#include "shell/shell_commands.h"

#include <cstdio>

#include "base/identity.h"
#include "shell/launch_arguments.h"

namespace plicora::host {

void addShellCommands(CommandTable& table, std::vector<std::string> launchArguments) {
  table.add("launch_files", [paths = Json(pdf_arguments(launchArguments))](
                                const Json&, Reply reply) { std::move(reply).resolve(paths); });
  table.add("log", [](const Json& args, Reply reply) {
    const std::string message = requireText(args, "log", "message");
    std::fprintf(stderr, "%s\n", message.c_str());
    // The null result tells the page that its line has been written.
    std::move(reply).resolve(nullptr);
  });
  table.add("app_version", [](const Json&, Reply reply) { std::move(reply).resolve(kVersion); });
}

}  // namespace plicora::host
