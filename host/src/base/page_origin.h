// The page's own origin, plicora://localhost: where the page is served from, the only caller the
// bridge answers, and the addresses at which the preview reads outputs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plicora::host {

inline constexpr const char* kPageScheme = "plicora";
inline constexpr const char* kPageOrigin = "plicora://localhost";
inline constexpr const char* kPageStartUri = "plicora://localhost/index.html";

// True when `uri` belongs to the page's own origin.
bool isPageOrigin(std::string_view uri);

// The address at which the preview reads the output kept under `handle`.
std::string outputUrl(std::int64_t handle);

// The handle in an output's path, "/output/<handle>.pdf"; nothing for any other path.
std::optional<std::int64_t> outputHandle(std::string_view path);

}  // namespace plicora::host
