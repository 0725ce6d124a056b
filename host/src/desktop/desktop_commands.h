// The page's commands for the desktop's services: printing, recent documents, the launcher's
// progress, notifications, dialogs, web addresses and quitting.
#pragma once

#include "bridge/command_table.h"
#include "desktop/dialogs.h"
#include "desktop/printing.h"
#include "desktop/session_services.h"
#include "documents/chosen_paths.h"

namespace plicora::host {

// The services the commands use; each must outlive the commands.
struct DesktopServices {
  Dialogs& dialogs;
  PrintPlatform& printing;
  SessionServices& session;
  // Where the save dialog's answers are recorded for export_output.
  ChosenPaths& chosenPaths;
};

// Adds print_file, add_recent_document, set_progress, notification_permission, notify,
// open_dialog, save_dialog, message_dialog, open_url and quit. Main thread only. print_file
// prints only files in the program's print folder; any other path fails with kPathNotChosen. It
// answers the way the file went: "print_dialog" or "pdf_application".
void addDesktopCommands(CommandTable& commands, DesktopServices services);

}  // namespace plicora::host
