// The busy indicator on the program's launcher icon.
#pragma once

#include <string>

namespace plicora::host {

// "indeterminate" shows the indicator, anything else hides it. The desktop has no portable
// progress indicator: launchers that follow the LauncherEntry signal on the session bus show it,
// others ignore it, and without a session bus nothing happens. Never fails.
void setLauncherProgress(const std::string& state);

}  // namespace plicora::host
