/*
 * Finds the active window of the default application; the type check also covers a null
 * application.
 */
#include "desktop/program_window.h"

#include <gtk/gtk.h>

namespace plicora::host {

GtkWindow* programWindow() {
  GApplication* application = g_application_get_default();
  return GTK_IS_APPLICATION(application)
             ? gtk_application_get_active_window(GTK_APPLICATION(application))
             : nullptr;
}

}  // namespace plicora::host
