/*
 * Sorts an address into load, open outside or refuse, by its origin first and its scheme second.
 */
#include "shell/navigation_policy.h"

#include <array>

#include "base/ascii_text.h"
#include "base/page_origin.h"

namespace plicora::host {

namespace {

constexpr std::array<std::string_view, 4> kOutsideSchemes{"http", "https", "mailto", "tel"};

std::string_view schemeOf(std::string_view uri) {
  const auto colon = uri.find(':');
  // Without a colon the scheme is empty and matches no entry, so such an address is refused unless
  // it counts as the page's origin.
  return colon == std::string_view::npos ? std::string_view() : uri.substr(0, colon);
}

}  // namespace

NavigationVerdict judgeNavigation(std::string_view uri) {
  if (isPageOrigin(uri)) {
    return NavigationVerdict::kLoad;
  }
  const std::string_view scheme = schemeOf(uri);
  for (const std::string_view outside : kOutsideSchemes) {
    if (equalsIgnoringAsciiCase(scheme, outside)) {
      return NavigationVerdict::kOpenOutside;
    }
  }
  return NavigationVerdict::kRefuse;
}

}  // namespace plicora::host
