#include "app/second_instance.h"

#include <gtk/gtk.h>

#include "app/launch_arguments.h"
#include "shell/page_events.h"

namespace plicora::host {

void on_second_instance(const std::vector<std::string>& arguments, GtkWindow* mainWindow) {
  const std::vector<std::string> paths = pdf_arguments(arguments);
  if (mainWindow != nullptr) {
    gtk_window_present(mainWindow);
  }
  if (!paths.empty()) {
    emitPageEvent("open-files", Json(paths));
  }
}

}  // namespace plicora::host
