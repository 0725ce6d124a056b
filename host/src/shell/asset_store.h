// The page's files, compiled into the program as a GResource bundle and served from memory:
// nothing is read from disk at run time.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/glib_ptr.h"

namespace plicora::host {

struct Asset {
  GBytesPtr bytes;
  std::string contentType;
};

// The page file at `path` (absolute, "/index.html", "/vendor/pdfjs/pdf.min.mjs"), or nothing
// when the bundle has no such file. A query or fragment is not part of the path.
std::optional<Asset> findAsset(std::string_view path);

// The content type of a page file by its extension. Module scripts must be served as
// JavaScript; unknown kinds are application/octet-stream.
std::string contentTypeFor(std::string_view path);

// The content security policy sent with every page response.
std::string_view contentSecurityPolicy();

}  // namespace plicora::host
