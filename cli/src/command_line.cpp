#include "command_line.h"

#include <charconv>
#include <cmath>

#include "layout_table.h"
#include "plicora/engine.h"

namespace plicora::cli {

std::string usageText() {
  return "usage: plicora-impose count INPUT\n"
         "       plicora-impose LAYOUT [--options JSON] [flags] INPUT... (-o OUTPUT | --out-dir "
         "DIR) [--jobs N]\n"
         "layouts: " +
         layoutNames() + "\nflags: " + flagSummary() +
         "\nFlags override the same keys given with --options. \"-\" reads standard input or "
         "writes standard output.\nSeveral inputs need --out-dir; they are imposed in parallel.\n";
}

namespace {

// The text as a finite number; none unless the whole text is one.
std::optional<double> numberIn(const std::string& text) {
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

double numberValue(const std::string& flag, const std::string& text) {
  const std::optional<double> value = numberIn(text);
  if (!value) {
    throw UsageError(flag + " needs a number, not \"" + text + "\"");
  }
  return *value;
}

nlohmann::json flagValue(const OptionFlag& flag, const std::string& text) {
  switch (flag.value) {
    case FlagValue::kNumber:
      return numberValue(std::string(flag.flag), text);
    case FlagValue::kScale: {
      // A percentage is a number; a mode is a name.
      const std::optional<double> percent = numberIn(text);
      return percent ? nlohmann::json(*percent) : nlohmann::json(text);
    }
    default:
      return text;
  }
}

unsigned jobCount(const std::string& text) {
  unsigned jobs = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), jobs);
  if (error != std::errc() || end != text.data() + text.size() || jobs == 0) {
    throw UsageError("--jobs needs a whole number above 0, not \"" + text + "\"");
  }
  return jobs;
}

nlohmann::json optionsValue(const std::string& text) {
  try {
    return parseJsonOptions(text);
  } catch (const EngineError& error) {
    throw UsageError(std::string("--options: ") + error.what());
  }
}

// Walks the arguments after the layout name, one flag (with its value) at a time.
class ImposeArguments {
 public:
  ImposeArguments(const std::vector<std::string>& arguments, Invocation& invocation)
      : arguments_(arguments), invocation_(invocation) {}

  void read() {
    nlohmann::json flags = nlohmann::json::object();
    bool optionsOnly = false;
    while (next_ < arguments_.size()) {
      std::string argument = arguments_[next_++];
      if (optionsOnly || argument == "-" || !argument.starts_with("-")) {
        invocation_.inputs.push_back(argument);
      } else if (argument == "--") {
        optionsOnly = true;
      } else {
        readFlag(argument, flags);
      }
    }
    if (flags.empty()) {
      return;
    }
    if (!plainOptionsFlag(invocation_.layout).empty()) {
      takePlainOptions(flags);
      return;
    }
    if (!invocation_.options.is_object()) {
      throw UsageError("flags cannot be combined with --options that are not a JSON object");
    }
    invocation_.options.update(flags);
  }

 private:
  // "--name value" or "--name=value".
  void readFlag(const std::string& argument, nlohmann::json& flags) {
    std::size_t equals = argument.find('=');
    std::string name = argument.substr(0, equals);
    std::optional<std::string> attached;
    if (equals != std::string::npos) {
      attached = argument.substr(equals + 1);
    }
    const OptionFlag* flag = findOptionFlag(name);
    if (flag != nullptr && flag->value == FlagValue::kSwitch) {
      if (attached) {
        throw UsageError(name + " takes no value");
      }
      flags[std::string(flag->key)] = true;
      return;
    }
    std::string value = attached ? *attached : valueOf(name);
    if (flag != nullptr) {
      flags[std::string(flag->key)] = flagValue(*flag, value);
    } else if (name == "-o" || name == "--output") {
      invocation_.output = value;
    } else if (name == "--out-dir") {
      invocation_.outputDir = value;
    } else if (name == "--options") {
      invocation_.options = optionsValue(value);
    } else if (name == "--jobs" || name == "-j") {
      invocation_.jobs = jobCount(value);
    } else {
      throw UsageError("unknown flag " + name);
    }
  }

  // A layout whose options are one plain number takes it from its one flag.
  void takePlainOptions(const nlohmann::json& flags) {
    const std::string_view name = plainOptionsFlag(invocation_.layout);
    const std::string key(findOptionFlag(name)->key);
    if (flags.size() != 1 || !flags.contains(key)) {
      throw UsageError(invocation_.layout + " takes no flag but " + std::string(name));
    }
    invocation_.options = flags[key];
  }

  std::string valueOf(const std::string& name) {
    if (next_ == arguments_.size()) {
      throw UsageError(name + " needs a value");
    }
    return arguments_[next_++];
  }

  const std::vector<std::string>& arguments_;
  Invocation& invocation_;
  std::size_t next_ = 1;
};

void checkOutputs(const Invocation& invocation) {
  if (invocation.inputs.empty()) {
    throw UsageError("no input file");
  }
  if (invocation.output.has_value() == invocation.outputDir.has_value()) {
    throw UsageError("give either -o OUTPUT or --out-dir DIR");
  }
  if (invocation.output && invocation.inputs.size() > 1) {
    throw UsageError("several inputs need --out-dir instead of -o");
  }
  for (const std::string& input : invocation.inputs) {
    if (invocation.outputDir && input == "-") {
      throw UsageError("standard input (-) cannot be imposed into --out-dir: use -o");
    }
  }
}

}  // namespace

Invocation parseCommandLine(const std::vector<std::string>& arguments, unsigned defaultJobs) {
  Invocation invocation;
  if (arguments.empty()) {
    throw UsageError("no layout given");
  }
  if (arguments[0] == "--help" || arguments[0] == "-h") {
    return invocation;
  }
  if (arguments[0] == "count") {
    if (arguments.size() != 2) {
      throw UsageError("count takes exactly one input");
    }
    invocation.action = Invocation::Action::kCount;
    invocation.inputs = {arguments[1]};
    return invocation;
  }
  invocation.action = Invocation::Action::kImpose;
  invocation.layout = arguments[0];
  if (!isKnownLayout(invocation.layout)) {
    throw UsageError("unknown format " + invocation.layout + " (layouts: " + layoutNames() + ")");
  }
  invocation.jobs = defaultJobs;
  ImposeArguments(arguments, invocation).read();
  checkOutputs(invocation);
  return invocation;
}

}  // namespace plicora::cli
