/*
 * Reads the command line of the local server. Without --serve the other arguments are not looked
 * at and raise no error; with it they are read in order until the first error.
 */
#include "serve/serve_arguments.h"

#include <algorithm>
#include <charconv>

namespace plicora::host {

namespace {

bool readPort(const std::string& text, int& port) {
  int value = -1;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text has to be the number: "80x" parses as 80 but stops before the end, and an empty
  // text is a parse error. On failure `port` stays untouched.
  if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > 65535) {
    return false;
  }
  port = value;
  return true;
}

}  // namespace

ServeArguments readServeArguments(const std::vector<std::string>& arguments) {
  ServeArguments result;
  // The minimum keeps the start within the range when `arguments` is empty.
  result.serve = std::find(arguments.begin() + std::min<std::size_t>(1, arguments.size()),
                           arguments.end(), "--serve") != arguments.end();
  if (!result.serve) {
    return result;
  }
  for (std::size_t i = 1; i < arguments.size() && result.error.empty(); ++i) {
    const std::string& argument = arguments[i];
    std::string portText;
    if (argument == "--serve") {
      continue;
    } else if (argument == "--port" && i + 1 < arguments.size()) {
      // Steps past the value, so that the loop doesn't read it as an argument.
      portText = arguments[++i];
    } else if (argument.starts_with("--port=")) {
      portText = argument.substr(7);
    } else {
      result.error = "unknown argument \"" + argument + "\"; usage: plicora --serve [--port N]";
      continue;
    }
    if (!readPort(portText, result.port)) {
      result.error = "the port must be a number from 0 to 65535, not \"" + portText + "\"";
    }
  }
  return result;
}

}  // namespace plicora::host
