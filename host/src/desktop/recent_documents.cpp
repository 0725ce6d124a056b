#include "desktop/recent_documents.h"

#include <gtk/gtk.h>

namespace plicora::host {

void addRecentDocument(GtkRecentManager* recentList, const std::string& path) {
  if (path.empty()) {
    return;
  }
  g_autofree char* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  if (uri != nullptr) {
    gtk_recent_manager_add_item(recentList, uri);
  }
}

}  // namespace plicora::host
