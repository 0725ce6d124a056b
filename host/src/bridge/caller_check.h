// Which pages the bridge answers.
#pragma once

#include <string>
#include <string_view>

namespace plicora::host {

// The failure text for every caller the bridge does not answer.
inline constexpr std::string_view kCallerRefused =
    "commands are answered only for the main window's page at plicora://localhost";

// Only the main window's page at the program's own origin may invoke commands.
bool mayInvokeCommands(std::string_view pageUri, bool fromMainWindow);

}  // namespace plicora::host
