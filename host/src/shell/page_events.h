// Host-to-page events: the page defines window.__plicoraDispatch(name, payload) and the host
// calls it in the main window's page.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

typedef struct _WebKitWebView WebKitWebView;

namespace plicora::host {

using Json = nlohmann::json;

// The script that delivers one event; JSON text is valid script, and non-ASCII characters are
// escaped so that no line separator can end the statement.
std::string pageEventScript(std::string_view name, const Json& payload);

// Where events go: the page of one web view while it is shown. Main thread only.
class PageEvents {
 public:
  // Sends the event `name` with `payload`. Does nothing when there is no page; an event sent
  // before the page listens is lost.
  void emit(std::string_view name, const Json& payload) const;

  // The web view whose page receives events; nullptr once it is gone.
  void setTarget(WebKitWebView* view) { target_ = view; }

 private:
  WebKitWebView* target_ = nullptr;
};

}  // namespace plicora::host
