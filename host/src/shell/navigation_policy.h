// Where the main window's page may go: it stays at its own origin; web, mail and telephone
// links open in the system's handlers; everything else is refused.
#pragma once

#include <string_view>

namespace plicora::host {

enum class NavigationVerdict { kLoad, kOpenOutside, kRefuse };

NavigationVerdict judgeNavigation(std::string_view uri);

}  // namespace plicora::host
