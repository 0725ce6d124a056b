// The desktop's shared list of recently used files.
#pragma once

#include <string>

typedef struct _GtkRecentManager GtkRecentManager;

namespace plicora::host {

// Adds the file to a recent list: the desktop's shared one is gtk_recent_manager_get_default().
// An empty path, or one that is no file name, changes nothing; the list decides what it
// records, and nothing is reported.
void addRecentDocument(GtkRecentManager* recentList, const std::string& path);

}  // namespace plicora::host
