/*
 * Turns the program's arguments into one Invocation, or fails with a UsageError. parseCommandLine
 * settles help, version and count itself and hands the arguments of a layout or of the duplex test
 * to ImposeArguments. That walks them once, filing inputs and outputs directly but holding option
 * flags and --options back, and merges these over the defaults only at the end. The finished
 * Invocation is then checked as a whole, since inputs and flags may come in any order.
 */
#include "command_line.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "layout_table.h"
#include "plicora/engine.h"

namespace plicora::cli {

namespace {

// Starts with a space because it is appended to a layout name, or to the word LAYOUT in the
// general usage.
constexpr std::string_view kImposeUsage =
    " [--options JSON] [flags] INPUT... (-o OUTPUT | --out-dir DIR) [--jobs N]\n";
// Unlike the text above, a complete line with the program's name, so both usage texts put only
// their own lead before it.
constexpr std::string_view kDuplexTestUsage =
    "plicora-impose duplex-test [--paper P] [--landscape] [--flip-backs] -o OUT\n";

}  // namespace

std::string usageText() {
  return "usage: plicora-impose count INPUT\n"
         "       plicora-impose LAYOUT" +
         std::string(kImposeUsage) + "       " + std::string(kDuplexTestUsage) +
         "       plicora-impose LAYOUT --help | --help | --version\n"
         "Imposes a PDF as the Plicora window does, starting from the window's default "
         "settings.\nduplex-test writes one sheet of the booklets' paper to print two-sided: its "
         "back's arrow points the same way as the front's when the printer turns the sheet as the "
         "booklets need.\nlayouts: " +
         layoutNames() + "\nflags: " + flagSummary() +
         "\nFlags override the same keys given with --options. \"-\" reads standard input or "
         "writes standard output.\nSeveral inputs need --out-dir; they are imposed in parallel.\n"
         "Errors are one line on standard error; exit status 1 for a failed imposition, 2 for a "
         "usage error.\n";
}

std::string layoutUsageText(const std::string& layout) {
  if (layout == kDuplexTestCommand) {
    return "usage: " + std::string(kDuplexTestUsage) + "flags:\n" + duplexTestFlagHelp();
  }
  return "usage: plicora-impose " + layout + std::string(kImposeUsage) + "flags:\n" +
         layoutFlagHelp(layout);
}

namespace {

// The text as a finite number; none unless the whole text is one.
std::optional<double> numberIn(const std::string& text) {
  // from_chars stops at the first character it cannot use, so "12mm" gives 12 with `end` short of
  // the text's end and is refused. It also reads "inf" and "nan" without an error, hence the test
  // for a finite value.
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

// A value among the flag's choices, exactly as written.
void checkChoice(const OptionFlag& flag, const std::string& text) {
  // With "a|b" the first round compares "a" and the second "b". No bar is left then, so substr
  // takes the whole rest and `choices` becomes empty, which ends the loop.
  std::string_view choices = flag.choices;
  while (!choices.empty()) {
    const std::size_t bar = choices.find('|');
    if (choices.substr(0, bar) == text) {
      return;
    }
    choices = bar == std::string_view::npos ? std::string_view() : choices.substr(bar + 1);
  }
  std::string valid(flag.choices);
  std::replace(valid.begin(), valid.end(), '|', ' ');
  throw UsageError(std::string(flag.flag) + " takes one of: " + valid + " (not \"" + text + "\")");
}

std::string lowerCase(std::string text) {
  // The character goes in as unsigned because std::tolower is undefined for negative values, which
  // a plain char can hold for non-ASCII bytes.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The choices are tested before the kind of value, so a flag that has them refuses even a
// well-formed number outside its list.
nlohmann::json flagValue(const OptionFlag& flag, const std::string& text) {
  if (!flag.choices.empty()) {
    checkChoice(flag, text);
  }
  switch (flag.value) {
    case FlagValue::kNumber:
      return numberValue(std::string(flag.flag), text);
    case FlagValue::kScale: {
      // A percentage is a number; a mode is a name.
      const std::optional<double> percent = numberIn(text);
      // "95" becomes the JSON number 95, while "95x" is no whole number and stays a string. The
      // text itself is not judged here.
      return percent ? nlohmann::json(*percent) : nlohmann::json(text);
    }
    default:
      return text;
  }
}

// Parsing into an unsigned refuses "-2", and a number too large for it fails as well. Zero must
// not pass: the parallel run would start no thread and report no failure, though nothing was
// imposed.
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
    // An EngineError is rethrown as a UsageError, so that bad JSON counts as a wrong command line
    // and not as a failed imposition.
    return parseJsonOptions(text);
  } catch (const EngineError& error) {
    throw UsageError(std::string("--options: ") + error.what());
  }
}

// Walks the arguments after the layout name, one flag (with its value) at a time.
class ImposeArguments {
 public:
  // `defaults` are the options that the flags and --options start from; `plainFlag` the flag
  // whose value is the whole of the options, if there is one.
  ImposeArguments(const std::vector<std::string>& arguments, Invocation& invocation,
                  nlohmann::json defaults, std::string_view plainFlag)
      : arguments_(arguments),
        invocation_(invocation),
        defaults_(std::move(defaults)),
        plainFlag_(plainFlag) {}

  // Option flags are collected in an object of their own, so they win over --options wherever they
  // stand on the line. When a flag is repeated, the last one holds.
  void read() {
    nlohmann::json flags = nlohmann::json::object();
    bool optionsOnly = false;
    while (next_ < arguments_.size()) {
      std::string argument = arguments_[next_++];
      // A lone "-" is an input although it starts with a dash, and after "--" every argument is
      // one, which allows file names such as "-a.pdf".
      if (optionsOnly || argument == "-" || !argument.starts_with("-")) {
        invocation_.inputs.push_back(argument);
      } else if (argument == "--") {
        optionsOnly = true;
      } else {
        readFlag(argument, flags);
      }
    }
    // The order matters: this step overwrites the options, so flags applied earlier would be lost,
    // and the paper's name is final only after both.
    startFromDefaults();
    applyFlags(flags);
    readPaperInAnyCase();
  }

 private:
  void applyFlags(const nlohmann::json& flags) {
    // Leaving early lets --options that are not an object stand when no flag has to be merged into
    // them.
    if (flags.empty()) {
      return;
    }
    if (!plainFlag_.empty()) {
      takePlainOptions(flags);
      return;
    }
    if (!invocation_.options.is_object()) {
      throw UsageError("flags cannot be combined with --options that are not a JSON object");
    }
    invocation_.options.update(flags);
  }

  // "--name value" or "--name=value".
  void readFlag(const std::string& argument, nlohmann::json& flags) {
    // Only the first "=" separates, so "--name=a=b" has the value "a=b". "--name=" has an empty
    // value and does not take the next argument.
    std::size_t equals = argument.find('=');
    std::string name = argument.substr(0, equals);
    std::optional<std::string> attached;
    if (equals != std::string::npos) {
      attached = argument.substr(equals + 1);
    }
    const OptionFlag* flag = findOptionFlag(name);
    // Switches are settled before a value is fetched, or they would swallow the argument after
    // them, perhaps an input.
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
      givenOptions_ = optionsValue(value);
    } else if (name == "--jobs" || name == "-j") {
      invocation_.jobs = jobCount(value);
    } else {
      throw UsageError("unknown flag " + name);
    }
  }

  // --options, when given as an object, only overrides the keys it names.
  void startFromDefaults() {
    // Defaults {"a":1,"b":2} with --options {"b":3} give {"a":1,"b":3}. If either side is not an
    // object there are no keys to merge, and --options replaces the defaults whole.
    nlohmann::json options = defaults_;
    if (!givenOptions_) {
      invocation_.options = options;
    } else if (options.is_object() && givenOptions_->is_object()) {
      options.update(*givenOptions_);
      invocation_.options = options;
    } else {
      invocation_.options = *givenOptions_;
    }
  }

  // A paper known in any case is named as the engine names it; an unknown one stays as written,
  // so that its message quotes it so.
  void readPaperInAnyCase() {
    nlohmann::json& options = invocation_.options;
    if (options.is_object() && options.contains("paper") && options["paper"].is_string()) {
      const std::string lower = lowerCase(options["paper"].get<std::string>());
      if (isKnownPaper(lower)) {
        options["paper"] = lower;
      }
    }
  }

  // A layout whose options are one plain number takes it from its one flag.
  void takePlainOptions(const nlohmann::json& flags) {
    // The flag found is used without a null test, so `plainFlag_` must be one that findOptionFlag
    // knows.
    const std::string key(findOptionFlag(plainFlag_)->key);
    if (flags.size() != 1 || !flags.contains(key)) {
      throw UsageError(invocation_.layout + " takes no flag but " + std::string(plainFlag_));
    }
    // Replaces whatever the defaults or --options had set.
    invocation_.options = flags[key];
  }

  // The next argument is taken even if it starts with a dash, so "-o -" and negative numbers work.
  std::string valueOf(const std::string& name) {
    if (next_ == arguments_.size()) {
      throw UsageError(name + " needs a value");
    }
    return arguments_[next_++];
  }

  // Both references must outlive this object; parseCommandLine uses it only as a temporary within
  // one statement.
  const std::vector<std::string>& arguments_;
  Invocation& invocation_;
  nlohmann::json defaults_;
  std::string_view plainFlag_;
  // Empty means --options was not given, which differs from a given JSON null.
  std::optional<nlohmann::json> givenOptions_;
  // Argument 0 is the layout's name, already read by parseCommandLine.
  std::size_t next_ = 1;
};

void checkOutputs(const Invocation& invocation) {
  if (invocation.inputs.empty()) {
    throw UsageError("no input file");
  }
  // Equal means both or neither were given; exactly one is required.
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

// The duplex test sheet is made, not imposed: one output, and no option but its own.
void checkDuplexTest(const Invocation& invocation) {
  if (!invocation.inputs.empty()) {
    throw UsageError("duplex-test takes no input");
  }
  if (!invocation.output || invocation.outputDir) {
    throw UsageError("duplex-test writes one file: give -o OUT");
  }
  const nlohmann::json known = duplexTestDefaults();
  // The options already contain the defaults, so a key outside them came from --options or from a
  // flag that belongs to a layout.
  for (const auto& [key, value] : invocation.options.items()) {
    if (!known.contains(key)) {
      throw UsageError("duplex-test takes only --paper, --landscape and --flip-backs");
    }
  }
}

bool isHelpFlag(const std::string& argument) {
  return argument == "--help" || argument == "-h";
}

}  // namespace

Invocation parseCommandLine(const std::vector<std::string>& arguments, unsigned defaultJobs) {
  Invocation invocation;
  if (arguments.empty()) {
    throw UsageError("no layout given");
  }
  if (isHelpFlag(arguments[0])) {
    // The untouched Invocation has the action kHelp and no layout, which prints the general usage.
    return invocation;
  }
  if (arguments[0] == "--version") {
    invocation.action = Invocation::Action::kVersion;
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
  invocation.layout = arguments[0];
  const bool duplexTest = invocation.layout == kDuplexTestCommand;
  if (!duplexTest && !isKnownLayout(invocation.layout)) {
    throw UsageError("unknown format " + invocation.layout + " (layouts: " + layoutNames() + ")");
  }
  // Help for a layout is recognised only as the sole argument after its name.
  if (arguments.size() == 2 && isHelpFlag(arguments[1])) {
    return invocation;  // kHelp for the layout
  }
  // Set before the arguments are read, so that --jobs can override it.
  invocation.jobs = defaultJobs;
  if (duplexTest) {
    invocation.action = Invocation::Action::kDuplexTest;
    ImposeArguments(arguments, invocation, duplexTestDefaults(), {}).read();
    checkDuplexTest(invocation);
    return invocation;
  }
  invocation.action = Invocation::Action::kImpose;
  ImposeArguments(arguments, invocation, layoutDefaults(invocation.layout),
                  plainOptionsFlag(invocation.layout))
      .read();
  checkOutputs(invocation);
  return invocation;
}

}  // namespace plicora::cli
