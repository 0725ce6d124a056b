/*
 * Passes the page's session requests on to GTK, GIO or the free functions of this namespace; the
 * class keeps no state. notify and quit look up the default GApplication on every call and do
 * nothing while there is none.
 */
#include "desktop/desktop_session_services.h"

#include <gtk/gtk.h>

#include "desktop/launcher_progress.h"
#include "desktop/recent_documents.h"
#include "desktop/url_opening.h"

namespace plicora::host {

void DesktopSessionServices::addRecentDocument(const std::string& path) {
  // The qualified name reaches the free function; unqualified, this member would hide it.
  plicora::host::addRecentDocument(gtk_recent_manager_get_default(), path);
}

void DesktopSessionServices::setProgress(const std::string& state) {
  setLauncherProgress(state);
}

void DesktopSessionServices::notify(const std::string& title, const std::string& body) {
  GApplication* application = g_application_get_default();
  // GIO sends notifications only for a registered application.
  if (application == nullptr || !g_application_get_is_registered(application)) {
    return;
  }
  g_autoptr(GNotification) notification = g_notification_new(title.c_str());
  g_notification_set_body(notification, body.c_str());
  // Without an id, a later notification does not replace this one.
  g_application_send_notification(application, nullptr, notification);
}

void DesktopSessionServices::openUrl(const std::string& url) {
  plicora::host::openUrl(url);
}

// The application's main loop ends; the program then records and closes its window as at any end.
void DesktopSessionServices::quit() {
  GApplication* application = g_application_get_default();
  if (application != nullptr) {
    g_application_quit(application);
  }
}

}  // namespace plicora::host
