/*
 * Turns the arguments after the program's name into an Invocation, or throws a UsageError whose
 * message is ready to show. parseCommandLine settles help, version and count itself and hands the
 * rest to ImposeArguments, which walks the arguments once and then builds the options in layers:
 * the layout's defaults, --options over them, the flags on top. Which flags exist, what they take
 * and which layouts accept them comes from the layout table, so the parser and the help texts draw
 * on the same source. The rules about inputs and outputs are checked last, once everything has
 * been read.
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

// Starts with a space because it follows "LAYOUT" or a layout's name directly.
constexpr std::string_view kImposeUsage =
    " [--options JSON] [flags] INPUT... (-o OUTPUT | --out-dir DIR) [--jobs N]\n";
// Unlike the text above, this is a whole command line with the program's name, so callers put only
// "usage: " or an indent before it.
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
    return "usage: " + std::string(kDuplexTestUsage) + "flags:\n" + layoutFlagHelp(layout);
  }
  return "usage: plicora-impose " + layout + std::string(kImposeUsage) + "flags:\n" +
         layoutFlagHelp(layout);
}

namespace {

// The text as a finite number; none unless the whole text is one.
std::optional<double> numberIn(const std::string& text) {
  double value = 0;
  // from_chars ignores the locale and skips no leading blanks. It stops at the first character
  // that does not fit, so "12mm" parses as 12 with `end` before the "mm" and is refused below. It
  // also accepts "inf" and "nan", hence the isfinite test.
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

std::string lowerCase(std::string text) {
  // The lambda takes an unsigned char because std::tolower is undefined for negative values, which
  // a plain char can hold for non-ASCII bytes.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Both bounds are inclusive; without `most` there is no upper one, and a multipleOf of 0 allows
// every step. With multipleOf 4, 12 leaves 0 and passes, while 10 leaves 2 and is refused.
bool inRange(const NumberRange& range, double value) {
  if (value < range.least || (range.most && value > *range.most)) {
    return false;
  }
  return range.multipleOf == 0 || std::fmod(value, range.multipleOf) == 0;
}

// A value outside what the flag takes, named as it was written.
UsageError notTaken(const OptionFlag& flag, const std::string& written) {
  return UsageError(std::string(flag.flag) + " must be " + takenValues(flag, false) + ", not " +
                    written);
}

double numberInRange(const OptionFlag& flag, const std::string& text) {
  const double value = numberValue(std::string(flag.flag), text);
  if (!inRange(flag.range, value)) {
    throw notTaken(flag, text);
  }
  return value;
}

// The JSON value for a flag that takes one: a number for kNumber, a number or a mode's name for
// kScale, otherwise text. Switches do not come here, since readFlag stores true for them itself.
nlohmann::json flagValue(const OptionFlag& flag, const std::string& text) {
  switch (flag.value) {
    case FlagValue::kNumber:
      return numberInRange(flag, text);
    case FlagValue::kScale:
      // A mode is a name; a percentage is a number.
      if (takesChoice(flag, text)) {
        return text;
      }
      // Tested before numberInRange so that a word which is neither mode nor number gets the
      // message listing what the flag takes, not the plainer "needs a number".
      if (numberIn(text)) {
        return numberInRange(flag, text);
      }
      throw notTaken(flag, "\"" + text + "\"");
    default:
      // An empty list of choices means free text, which is passed on unchecked.
      if (!flag.choices.empty() && !takesChoice(flag, text)) {
        throw notTaken(flag, "\"" + text + "\"");
      }
      return flag.anyCase ? lowerCase(text) : text;
  }
}

unsigned jobCount(const std::string& text) {
  unsigned jobs = 0;
  // Reading into an unsigned refuses a minus sign, and a number too large for the type sets
  // `error` instead of wrapping round.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), jobs);
  if (error != std::errc() || end != text.data() + text.size() || jobs == 0) {
    throw UsageError("--jobs needs a whole number above 0, not \"" + text + "\"");
  }
  return jobs;
}

// Rethrows the engine's parsing failure as a UsageError, so that bad JSON is reported like any
// other mistake on the command line.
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
  // The flags and --options start from the layout's defaults; a layout whose options are one
  // plain number takes it from its plain flag.
  ImposeArguments(const std::vector<std::string>& arguments, Invocation& invocation)
      : arguments_(arguments),
        invocation_(invocation),
        defaults_(layoutDefaults(invocation.layout)),
        plainFlag_(plainOptionsFlag(invocation.layout)) {}

  // Flags are gathered apart and applied only after the loop, so their place relative to --options
  // does not matter: a flag wins even when --options comes later. Among repeats of the same flag
  // the last one wins.
  void read() {
    nlohmann::json flags = nlohmann::json::object();
    bool optionsOnly = false;
    while (next_ < arguments_.size()) {
      std::string argument = arguments_[next_++];
      // A lone "-" is standard input, not a flag. After "--" every argument is an input, even one
      // that begins with "-".
      if (optionsOnly || argument == "-" || !argument.starts_with("-")) {
        invocation_.inputs.push_back(argument);
      } else if (argument == "--") {
        optionsOnly = true;
      } else {
        readFlag(argument, flags);
      }
    }
    startFromDefaults();
    applyFlags(flags);
    // Runs on the merged options, so it covers a paper from --options as well as one from a flag.
    readPaperInAnyCase();
  }

 private:
  // Leaving early without flags keeps a plain --options value as it is, and takePlainOptions
  // relies on it: its lookup in a const JSON object requires the key to be present.
  void applyFlags(const nlohmann::json& flags) {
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
    // Replaces whole top-level keys; nested objects are not merged.
    invocation_.options.update(flags);
  }

  // "--name value" or "--name=value".
  void readFlag(const std::string& argument, nlohmann::json& flags) {
    // Only the first "=" separates, so a value may contain more of them. "--name=" attaches an
    // empty value, which still counts as given and does not take the next argument.
    std::size_t equals = argument.find('=');
    std::string name = argument.substr(0, equals);
    std::optional<std::string> attached;
    if (equals != std::string::npos) {
      attached = argument.substr(equals + 1);
    }
    const OptionFlag* flag = findOptionFlag(name, invocation_.layout);
    if (flag != nullptr && !layoutTakesFlag(invocation_.layout, *flag)) {
      throw UsageError(name + " is for " + layoutsTakingFlag(name) + ", not " + invocation_.layout);
    }
    // Handled before a value is fetched, otherwise a switch would swallow the argument after it,
    // such as an input file.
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
    // Three cases: without --options the defaults stand; two objects are merged key by key; in any
    // other pairing the given value replaces the defaults whole.
    nlohmann::json options = defaults_;
    if (!givenOptions_) {
      invocation_.options = options;
    } else if (options.is_object() && givenOptions_->is_object()) {
      warnOfUnknownKeys(*givenOptions_);
      options.update(*givenOptions_);
      invocation_.options = options;
    } else {
      invocation_.options = *givenOptions_;
    }
  }

  // A key the layout does not read does nothing: most likely a typing error, which is told.
  void warnOfUnknownKeys(const nlohmann::json& given) {
    const std::vector<std::string> known = layoutOptionKeys(invocation_.layout);
    for (const auto& [key, value] : given.items()) {
      if (std::find(known.begin(), known.end(), key) == known.end()) {
        invocation_.warnings.push_back("unknown option \"" + key + "\" ignored");
      }
    }
  }

  // A paper known in any case is named as the engine names it; an unknown one stays as written,
  // so that its message quotes it so.
  void readPaperInAnyCase() {
    // A reference, so the assignment below changes the invocation itself.
    nlohmann::json& options = invocation_.options;
    if (options.is_object() && options.contains("paper") && options["paper"].is_string()) {
      const std::string lower = lowerCase(options["paper"].get<std::string>());
      if (isKnownPaper(lower)) {
        options["paper"] = lower;
      }
    }
  }

  // A layout whose options are one plain number takes it from its one flag, the only flag it
  // takes.
  void takePlainOptions(const nlohmann::json& flags) {
    invocation_.options = flags[std::string(findOptionFlag(plainFlag_, invocation_.layout)->key)];
  }

  // Takes the next argument whatever it looks like, so that "-o -" and negative numbers work.
  std::string valueOf(const std::string& name) {
    if (next_ == arguments_.size()) {
      throw UsageError(name + " needs a value");
    }
    return arguments_[next_++];
  }

  // This and the invocation are held by reference and must outlive the object; parseCommandLine
  // uses it only as a temporary.
  const std::vector<std::string>& arguments_;
  Invocation& invocation_;
  nlohmann::json defaults_;
  std::string_view plainFlag_;
  std::optional<nlohmann::json> givenOptions_;
  // Index of the next unread argument; 0 is the layout's name, already taken.
  std::size_t next_ = 1;
};

void checkOutputs(const Invocation& invocation) {
  if (invocation.inputs.empty()) {
    throw UsageError("no input file");
  }
  // Equal means both or neither was given; exactly one is required.
  if (invocation.output.has_value() == invocation.outputDir.has_value()) {
    throw UsageError("give either -o OUTPUT or --out-dir DIR");
  }
  if (invocation.output && invocation.inputs.size() > 1) {
    throw UsageError("several inputs need --out-dir instead of -o");
  }
  for (const std::string& input : invocation.inputs) {
    // Output names in the folder are derived from the input names, and "-" is not a file's name.
    if (invocation.outputDir && input == "-") {
      throw UsageError("standard input (-) cannot be imposed into --out-dir: use -o");
    }
  }
}

// The duplex test sheet is made, not imposed: one output.
void checkDuplexTest(const Invocation& invocation) {
  if (!invocation.inputs.empty()) {
    throw UsageError("duplex-test takes no input");
  }
  if (!invocation.output || invocation.outputDir) {
    throw UsageError("duplex-test writes one file: give -o OUT");
  }
}

bool isHelpFlag(const std::string& argument) {
  return argument == "--help" || argument == "-h";
}

}  // namespace

// A new Invocation has the action kHelp, so the early returns for help leave it untouched; an
// empty layout then selects the general usage.
Invocation parseCommandLine(const std::vector<std::string>& arguments, unsigned defaultJobs) {
  Invocation invocation;
  if (arguments.empty()) {
    throw UsageError("no layout given");
  }
  if (isHelpFlag(arguments[0])) {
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
  if (arguments.size() == 2 && isHelpFlag(arguments[1])) {
    return invocation;  // kHelp for the layout
  }
  // Set before the arguments are read, so that --jobs can override it.
  invocation.jobs = defaultJobs;
  if (duplexTest) {
    invocation.action = Invocation::Action::kDuplexTest;
    ImposeArguments(arguments, invocation).read();
    checkDuplexTest(invocation);
    return invocation;
  }
  invocation.action = Invocation::Action::kImpose;
  ImposeArguments(arguments, invocation).read();
  // Can run only after the whole walk, because inputs and output flags may come in any order.
  checkOutputs(invocation);
  return invocation;
}

}  // namespace plicora::cli
