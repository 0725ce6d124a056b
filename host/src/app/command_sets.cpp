#include "app/command_sets.h"

#include "bridge/shell_commands.h"
#include "desktop/host_services.h"
#include "update/update_commands.h"

namespace plicora::host {

void registerCommandSets(CommandTable& table, const std::vector<std::string>& launchArguments) {
  addShellCommands(table, launchArguments);
  // ---- Command sets of the other concerns: one call each, added here. ----
  addHostServices(table);
  addUpdateCommands(table, launchArguments);
}

}  // namespace plicora::host
