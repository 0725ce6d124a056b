// The command line of plicora-impose:
//   plicora-impose count INPUT
//   plicora-impose LAYOUT [--options JSON] [flags] INPUT… (-o OUTPUT | --out-dir DIR) [--jobs N]
// "-" as INPUT reads standard input, as OUTPUT writes standard output.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace plicora::cli {

// A command line that cannot be run as given; the message says why.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Invocation {
  enum class Action { kHelp, kCount, kImpose };
  Action action = Action::kHelp;
  std::string layout;
  // --options with every friendly flag applied over it.
  nlohmann::json options = nlohmann::json::object();
  std::vector<std::string> inputs;
  std::optional<std::string> output;     // -o
  std::optional<std::string> outputDir;  // --out-dir
  unsigned jobs = 1;
};

std::string usageText();

// Reads the arguments after the program's name; fails with a UsageError.
Invocation parseCommandLine(const std::vector<std::string>& arguments, unsigned defaultJobs);

}  // namespace plicora::cli
