/*
 * Delivers an event by building one JavaScript statement and evaluating it in the target view.
 * Name and payload are written as JSON literals, so quotes inside them cannot end the call. No
 * result or error comes back to the sender.
 */
#include "shell/page_events.h"

#include <webkit2/webkit2.h>

#include <string>

namespace plicora::host {

namespace {

std::string scriptLiteral(const Json& value) {
  // With the replace handler invalid UTF-8 becomes replacement characters; by default dump would
  // throw.
  return value.dump(-1, ' ', true, Json::error_handler_t::replace);
}

}  // namespace

std::string pageEventScript(std::string_view name, const Json& payload) {
  return "if (typeof window.__plicoraDispatch === \"function\") window.__plicoraDispatch(" +
         scriptLiteral(Json(std::string(name))) + ", " + scriptLiteral(payload) + ");";
}

void PageEvents::emit(std::string_view name, const Json& payload) const {
  if (target_ == nullptr) {
    return;
  }
  const std::string script = pageEventScript(name, payload);
  webkit_web_view_evaluate_javascript(target_, script.c_str(), -1, nullptr, nullptr, nullptr,
                                      nullptr, nullptr);
}

}  // namespace plicora::host
