// The page-to-host bridge: the script-message handler "plicora" with replies. The page posts
// {command, args}; the host answers with the command's JSON value or a failure text.
#pragma once

#include <string>

#include "bridge/command_table.h"

typedef struct _WebKitUserContentManager WebKitUserContentManager;
typedef struct _WebKitWebView WebKitWebView;

namespace plicora::host {

inline constexpr const char* kBridgeName = "plicora";

// Registers the handler on `manager`, which belongs to `view` alone; `windowLabel` names the
// window that shows `view`. `commands` must outlive the view.
void connectScriptBridge(WebKitUserContentManager* manager, WebKitWebView* view,
                         std::string windowLabel, const CommandTable& commands);

}  // namespace plicora::host
