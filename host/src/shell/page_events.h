// Host-to-page events: the page defines window.__plicoraDispatch(name, payload) and the host
// calls it in the main window's page.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

typedef struct _WebKitWebView WebKitWebView;

namespace plicora::host {

using Json = nlohmann::json;

// Sends the event `name` with `payload` to the main window's page. Main thread only. Does
// nothing when there is no page; an event sent before the page listens is lost.
void emitPageEvent(std::string_view name, const Json& payload);

// The script that delivers one event; JSON text is valid script, and non-ASCII characters are
// escaped so that no line separator can end the statement.
std::string pageEventScript(std::string_view name, const Json& payload);

// The web view whose page receives events; nullptr when the main window is gone.
void setPageEventTarget(WebKitWebView* view);

}  // namespace plicora::host
