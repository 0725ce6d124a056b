// The starts of `plicora` that only print a text: `--help` and `--version`.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace plicora::host {

// What the start prints and then ends with status 0, without a window: the help when "--help" or
// "-h" is among the arguments after the program's path, else the version for "--version";
// nothing for any other start.
std::optional<std::string> textOnlyAnswer(const std::vector<std::string>& arguments);

// The texts of `plicora --help` and `plicora --version`.
std::string helpText();
std::string versionText();

}  // namespace plicora::host
