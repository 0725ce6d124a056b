#include "shell/navigation_policy.h"

#include <array>

namespace plicora::host {

namespace {

constexpr std::string_view kOrigin = "plicora://localhost";
constexpr std::array<std::string_view, 4> kOutsideSchemes{"http", "https", "mailto", "tel"};

char lowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lowerAscii(a[i]) != lowerAscii(b[i])) {
      return false;
    }
  }
  return true;
}

std::string_view schemeOf(std::string_view uri) {
  const auto colon = uri.find(':');
  return colon == std::string_view::npos ? std::string_view() : uri.substr(0, colon);
}

}  // namespace

bool isPageOrigin(std::string_view uri) {
  if (uri.size() < kOrigin.size() ||
      !equalsIgnoringAsciiCase(uri.substr(0, kOrigin.size()), kOrigin)) {
    return false;
  }
  // The origin ends the host: a path, a query, a fragment or nothing may follow, not a port,
  // user name or longer host name.
  const std::string_view rest = uri.substr(kOrigin.size());
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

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
