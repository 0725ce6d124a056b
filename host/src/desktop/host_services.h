// The host's services for the page: documents and outputs, exports and printing, recent
// documents, the launcher's progress, notifications, dialogs, the version and web addresses.
#pragma once

#include "bridge/command_table.h"

namespace plicora::host {

// Adds the service commands and serves kept outputs to the preview. Once per program, on the
// main thread; the documents live as long as the program.
void addHostServices(CommandTable& commands);

}  // namespace plicora::host
