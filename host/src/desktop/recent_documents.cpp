#include "desktop/recent_documents.h"

#include <gtk/gtk.h>

namespace plicora::host {

void addRecentDocument(GtkRecentManager* recentList, const std::string& path) {
  if (path.empty()) {
    return;
  }
  g_autofree char* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  if (uri == nullptr) {
    return;
  }
  // Only PDFs the program opened come here; naming the program lets the desktop offer it for
  // reopening the file.
  GtkRecentData entry{};
  entry.mime_type = const_cast<char*>("application/pdf");
  entry.app_name = const_cast<char*>("Plicora");
  entry.app_exec = const_cast<char*>("plicora %f");
  gtk_recent_manager_add_full(recentList, uri, &entry);
}

}  // namespace plicora::host
