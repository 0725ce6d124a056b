// Who the program is: the names the desktop, the page and the update check see.
#pragma once

namespace plicora::host {

inline constexpr const char* kProductName = "Plicora";
inline constexpr const char* kVersion = PLICORA_VERSION;
// Names the per-user folders (window state) and the single-instance name on the session bus.
inline constexpr const char* kIdentifier = "app.plicora.windows";
inline constexpr const char* kMainWindowLabel = "main";

}  // namespace plicora::host
