// Opening web, mail and telephone addresses with the desktop's default handler.
#pragma once

#include <string>

namespace plicora::host {

// True for addresses whose scheme is http, https, mailto or tel (letter case aside): nothing
// else may reach the system's handlers.
bool isOpenableUrl(const std::string& url);

// Hands the address to the desktop's default handler. Throws std::runtime_error for an address
// that may not be opened or when no handler takes it.
void openUrl(const std::string& url);

}  // namespace plicora::host
