/*
 * Presents the window on a later start and emits `open-files` only when paths were found, so a
 * bare restart just raises it.
 */
#include "app/second_instance.h"

#include <gtk/gtk.h>

#include "shell/launch_arguments.h"

namespace plicora::host {

void on_second_instance(const std::vector<std::string>& arguments, GtkWindow* mainWindow,
                        const PageEvents& events) {
  const std::vector<std::string> paths = pdf_arguments(arguments);
  gtk_window_present(mainWindow);
  if (!paths.empty()) {
    events.emit("open-files", Json(paths));
  }
}

}  // namespace plicora::host
