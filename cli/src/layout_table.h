// The layouts the command line offers, their output file names and the friendly flags that set
// their option keys, with the values each flag takes. Adding a layout or a flag is one row here;
// the help, the manual page and the checks of the command line are read from these rows.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plicora::cli {

enum class FlagValue {
  kSwitch,  // no value: sets the key to true
  kNumber,  // a number
  kText,    // a text
  kScale,   // a number (a percentage) or a scale mode's name
};

// The numbers a flag takes: from `least` up to `most`, or without an upper end. A flag that takes
// more than the window offers names the window's end, `windowMost`, in its help.
struct NumberRange {
  double least = 0;
  std::optional<double> most = std::nullopt;
  std::optional<double> windowMost = std::nullopt;
  int multipleOf = 0;  // 1: whole numbers; 4: multiples of 4; 0: any number
};

struct OptionFlag {
  std::string_view flag;  // "--paper"
  std::string_view key;   // "paper"
  FlagValue value;
  std::string_view help;  // what the value is
  // The only texts taken, separated by "|"; empty when any text is taken.
  std::string_view choices = {};
  NumberRange range = {};
  bool anyCase = false;  // the choices are taken in any case
  // The one layout this row is for, where a flag's meaning differs between layouts; empty for a
  // row that serves every layout taking the flag.
  std::string_view layout = {};
};

// The command that writes the duplex test sheet: it takes flags as the layouts do.
inline constexpr std::string_view kDuplexTestCommand = "duplex-test";

bool isKnownLayout(std::string_view layout);
// Every layout name, for the usage text: "booklet, mini".
std::string layoutNames();
// Every layout name, the duplex test sheet's command last.
std::vector<std::string_view> commandNames();
// What the layout (or the duplex test sheet) makes, in a sentence.
std::string_view layoutSummary(std::string_view layout);

// The layout's options as the window starts with them (its default settings as it maps them
// for the engine): an object, or for "crop" the margin. The duplex test sheet's options as it
// starts with them: the window's paper, the sheet lying wide, backs not flipped.
nlohmann::json layoutDefaults(std::string_view layout);
// The option keys the layout reads (those of its defaults and those no flag sets); none for a
// layout whose options are one plain number.
std::vector<std::string> layoutOptionKeys(std::string_view layout);

// The flag of that name as the layout (or the duplex test sheet) reads it; nullptr when there is
// no such flag. The flag may still be one that the layout does not take: see layoutTakesFlag.
const OptionFlag* findOptionFlag(std::string_view flag, std::string_view layout);
bool layoutTakesFlag(std::string_view layout, const OptionFlag& flag);
// The layouts (and the duplex test sheet) that take the flag: "nup, cutstack and repeat".
std::string layoutsTakingFlag(std::string_view flag);
// The flags the layout takes, each once, in the table's order.
std::vector<const OptionFlag*> layoutFlags(std::string_view layout);

// Every flag with its kind of value: "--paper TEXT --landscape --signature NUMBER ...".
std::string flagSummary();
// The flag's kind of value as the usage writes it after the flag: " NUMBER"; empty for a switch.
std::string_view valueName(FlagValue value);
// Whether the text is one of the flag's choices: exactly as written, or in any case where the
// flag takes any case.
bool takesChoice(const OptionFlag& flag, std::string_view text);
// The values the flag takes, as its help and its messages say: "0 or more", "from 6 to 48",
// "left or right", "fit, fitWidth or noScale, or a percentage from 10 to 400". With the window's
// range (in the help), "0 or more; the window offers 0 to 10".
std::string takenValues(const OptionFlag& flag, bool withWindowRange);
// The layout's default of the flag as the help shows it: "on", "off", "letter", "0".
std::string defaultText(std::string_view layout, const OptionFlag& flag);
// The layout's flags, one a line, each with its value, its range and its default.
std::string layoutFlagHelp(std::string_view layout);
// The flag whose value is the whole of the layout's options, for a layout whose options are one
// plain number ("--margin" for "crop"); empty for layouts whose options are a JSON object.
std::string_view plainOptionsFlag(std::string_view layout);

// The name of the output written for an input into an output folder: "<base>-<suffix>.pdf",
// where base is the input's file name with one trailing ".pdf" (any case) removed.
std::string outputFileName(std::string_view inputPath, std::string_view layout,
                           const nlohmann::json& options);

}  // namespace plicora::cli
