// The window that the host's dialogs belong to.
#pragma once

typedef struct _GtkWindow GtkWindow;

namespace plicora::host {

// The program's active window, or nullptr when it has none (a dialog is then free-standing).
GtkWindow* programWindow();

}  // namespace plicora::host
