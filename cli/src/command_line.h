// The command line of plicora-impose:
//   plicora-impose count INPUT
//   plicora-impose LAYOUT [--options JSON] [flags] INPUT… (-o OUTPUT | --out-dir DIR) [--jobs N]
//   plicora-impose duplex-test [--paper P] [--landscape] [--flip-backs] -o OUT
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

// The program's version, as --version prints it.
inline constexpr std::string_view kVersionText = "plicora-impose " PLICORA_VERSION "\n";

struct Invocation {
  // kHelp prints the usage, or with a layout (or "duplex-test") its flags.
  enum class Action { kHelp, kVersion, kCount, kImpose, kDuplexTest };
  Action action = Action::kHelp;
  std::string layout;
  // The layout's defaults, --options over them, and every friendly flag applied over both.
  nlohmann::json options = nlohmann::json::object();
  std::vector<std::string> inputs;
  std::optional<std::string> output;     // -o
  std::optional<std::string> outputDir;  // --out-dir
  unsigned jobs = 1;
  // What was given but does nothing, each told on standard error before the run.
  std::vector<std::string> warnings;
};

std::string usageText();
// The usage of one layout (or of "duplex-test") with its flags, their ranges and defaults.
std::string layoutUsageText(const std::string& layout);

// Reads the arguments after the program's name; fails with a UsageError (also for none).
Invocation parseCommandLine(const std::vector<std::string>& arguments, unsigned defaultJobs);

}  // namespace plicora::cli
