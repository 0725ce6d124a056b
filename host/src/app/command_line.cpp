/*
 * Recognises starts that need only a printed text and builds that text. textOnlyAnswer looks for
 * exact matches in the argument list through hasArgument and returns the help, the version or
 * nothing.
 */
#include "app/command_line.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

#include "base/identity.h"
#include "serve/serve_arguments.h"

namespace plicora::host {

namespace {

bool hasArgument(const std::vector<std::string>& arguments,
                 std::initializer_list<std::string_view> names) {
  // The program's path is skipped; the min keeps an empty list at its end instead of stepping past
  // it.
  return std::any_of(arguments.begin() + std::min<std::size_t>(1, arguments.size()),
                     arguments.end(), [&](const std::string& argument) {
                       return std::find(names.begin(), names.end(), argument) != names.end();
                     });
}

}  // namespace

std::optional<std::string> textOnlyAnswer(const std::vector<std::string>& arguments) {
  // Position does not matter: `--serve --help` and `--version --help` both give the help.
  if (hasArgument(arguments, {"--help", "-h"})) {
    return helpText();
  }
  if (hasArgument(arguments, {"--version"})) {
    return versionText();
  }
  return std::nullopt;
}

std::string helpText() {
  // The port is taken from kDefaultServePort, so the help follows a change of the default.
  return "Usage: plicora [FILE.pdf...]\n"
         "       plicora --serve [--port N]\n"
         "\n"
         "Lays the pages of a PDF out on sheets for printing: booklets, mini-booklets, n-up\n"
         "grids, page numbers and cropped margins, with a preview of every sheet.\n"
         "\n"
         "  FILE.pdf      open the file; a Plicora already running opens it in its window\n"
         "  --serve       offer Plicora to a web browser on this computer, at\n"
         "                http://127.0.0.1:" +
         std::to_string(kDefaultServePort) +
         "/ unless --port says otherwise\n"
         "  --port N      with --serve: the port to listen on, 0 for any free one\n"
         "  --help        print this help and exit\n"
         "  --version     print the version and exit\n";
}

std::string versionText() {
  // Starting from a std::string is needed because two character pointers cannot be added.
  return std::string("plicora ") + kVersion + "\n";
}

}  // namespace plicora::host
