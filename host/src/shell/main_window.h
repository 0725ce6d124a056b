// The program's one window, labelled "main": the page in a web view, served from the program's
// own origin, with the bridge, the navigation policy and file drops.
#pragma once

#include "bridge/command_table.h"
#include "shell/window_state_file.h"

typedef struct _GtkApplication GtkApplication;
typedef struct _GtkWindow GtkWindow;

namespace plicora::host {

// Creates the main window, restores its saved geometry, shows it and starts loading the page.
// GTK owns the window; it is gone once closed (see `mainWindow`).
void openMainWindow(GtkApplication* app, const CommandTable& commands, WindowStateFile& states);

// The main window, or nullptr when it is not open.
GtkWindow* mainWindow();

}  // namespace plicora::host
