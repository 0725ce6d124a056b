/*
 * Recognises addresses of the page's own origin, and builds and parses the names of outputs under
 * it. The builder and the parser share the folder and suffix constants, so the path of a built
 * address parses back to the same handle.
 */
#include "base/page_origin.h"

#include <charconv>

#include "base/ascii_text.h"

namespace plicora::host {

namespace {

constexpr std::string_view kOrigin = kPageOrigin;
constexpr std::string_view kOutputFolder = "/output/";
constexpr std::string_view kOutputSuffix = ".pdf";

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

std::string outputUrl(std::int64_t handle) {
  return std::string(kOrigin) + std::string(kOutputFolder) + std::to_string(handle) +
         std::string(kOutputSuffix);
}

std::optional<std::int64_t> outputHandle(std::string_view path) {
  // The size test demands something between folder and suffix: "/output/.pdf" has 8 + 4 = 12
  // characters and is refused.
  if (!path.starts_with(kOutputFolder) || !path.ends_with(kOutputSuffix) ||
      path.size() <= kOutputFolder.size() + kOutputSuffix.size()) {
    return std::nullopt;
  }
  const std::string_view digits =
      path.substr(kOutputFolder.size(), path.size() - kOutputFolder.size() - kOutputSuffix.size());
  std::int64_t handle = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), handle);
  // Parsing stops at the first character that is no digit, so "12x" reads 12 but leaves `end`
  // short; a number too large for 64 bits sets `error`.
  if (error != std::errc() || end != digits.data() + digits.size()) {
    return std::nullopt;
  }
  return handle;
}

}  // namespace plicora::host
