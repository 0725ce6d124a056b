/*
 * Finds page files in the program's resource bundle and pairs their bytes with a content type. A
 * path is first checked for its shape, then appended to the bundle prefix and looked up; failing
 * either step gives nothing. The content type comes from the path alone, not from the bytes.
 */
#include "shell/asset_store.h"

#include <gio/gio.h>

#include <array>
#include <utility>

namespace plicora::host {

namespace {

constexpr std::string_view kBundlePrefix = "/app/plicora/page";

struct ContentKind {
  std::string_view extension;
  std::string_view contentType;
};

// The first match wins and case counts. Since the dot is part of each extension, "pdf.min.mjs"
// does not match ".js", and the order of those two does not matter.
constexpr std::array kContentKinds{
    ContentKind{".html", "text/html; charset=utf-8"},
    ContentKind{".mjs", "text/javascript"},
    ContentKind{".js", "text/javascript"},
    ContentKind{".css", "text/css"},
    ContentKind{".json", "application/json"},
    ContentKind{".bcmap", "application/octet-stream"},
    ContentKind{".pfb", "application/octet-stream"},
    ContentKind{".ttf", "font/ttf"},
    ContentKind{".txt", "text/plain"},
    ContentKind{".png", "image/png"},
    ContentKind{".svg", "image/svg+xml"},
};

bool endsWith(std::string_view text, std::string_view tail) {
  // The length test comes first: for a shorter text the subtraction would wrap and substr would
  // throw.
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

std::string_view fileName(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Only plain absolute paths name bundle files: no empty, "." or ".." parts.
bool isPlainPath(std::string_view path) {
  if (path.empty() || path.front() != '/') {
    return false;
  }
  std::size_t start = 1;
  // The bound is inclusive so that a trailing slash yields one last, empty part. For "/a/" the
  // second round starts at 3, which equals the size, and the path is refused; "/" alone is refused
  // the same way.
  while (start <= path.size()) {
    const auto end = std::min(path.find('/', start), path.size());
    const std::string_view part = path.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") {
      return false;
    }
    start = end + 1;
  }
  return true;
}

}  // namespace

std::string contentTypeFor(std::string_view path) {
  for (const auto& kind : kContentKinds) {
    if (endsWith(path, kind.extension)) {
      return std::string(kind.contentType);
    }
  }
  // This name has no extension for the table to match; it is accepted in any folder.
  if (fileName(path) == "LICENSE") {
    return "text/plain";
  }
  return "application/octet-stream";
}

std::optional<Asset> findAsset(std::string_view path) {
  if (!isPlainPath(path)) {
    return std::nullopt;
  }
  const std::string resourcePath = std::string(kBundlePrefix) + std::string(path);
  // The lookup returns a reference the caller owns, which passes to the Asset below.
  GBytes* bytes =
      g_resources_lookup_data(resourcePath.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  if (bytes == nullptr) {
    return std::nullopt;
  }
  return Asset{GBytesPtr(bytes), contentTypeFor(path)};
}

std::string_view contentSecurityPolicy() {
  return "default-src 'self'; img-src 'self' data: blob:; style-src 'self' 'unsafe-inline'; "
         "font-src 'self' data:; script-src 'self'; connect-src 'self'; worker-src 'self' blob:; "
         "frame-ancestors 'none'";
}

}  // namespace plicora::host
