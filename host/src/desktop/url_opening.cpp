/*
 * Passes an address to the default handler only when its scheme is on a fixed list; a refusal or a
 * GIO failure becomes an exception.
 */
#include "desktop/url_opening.h"

#include <gio/gio.h>

#include <array>
#include <stdexcept>

namespace plicora::host {

bool isOpenableUrl(const std::string& url) {
  g_autofree char* scheme = g_uri_parse_scheme(url.c_str());
  if (scheme == nullptr) {
    return false;
  }
  // Lowered first, so that "HTTPS" matches "https".
  g_autofree char* lowered = g_ascii_strdown(scheme, -1);
  static constexpr std::array<std::string_view, 4> kAllowed = {"http", "https", "mailto", "tel"};
  for (std::string_view allowed : kAllowed) {
    if (allowed == lowered) {
      return true;
    }
  }
  return false;
}

void openUrl(const std::string& url) {
  if (!isOpenableUrl(url)) {
    throw std::runtime_error("only http, https, mailto and tel addresses can be opened");
  }
  g_autoptr(GError) error = nullptr;
  if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) {
    // The exception copies the message before error is freed on leaving the scope.
    throw std::runtime_error(error->message);
  }
}

}  // namespace plicora::host
