// Files dragged onto the main window reach the page as `drag-drop` events with their paths,
// never as a navigation to the file.
#pragma once

#include <string>
#include <vector>

#include "shell/page_events.h"

typedef struct _WebKitWebView WebKitWebView;

namespace plicora::host {

// The local paths of dropped URIs, in their order; URIs that name no local file are left out.
std::vector<std::string> droppedPaths(const std::vector<std::string>& uris);

// Takes over drags of files from other programs onto `view` and tells `events` (which must
// outlive the view) about them; drags inside the page stay the page's own.
void forwardFileDrops(WebKitWebView* view, const PageEvents& events);

}  // namespace plicora::host
