// The layouts the command line offers, their output file names and the friendly flags that set
// their option keys. Adding a layout or a flag is one row here.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace plicora::cli {

enum class FlagValue {
  kSwitch,  // no value: sets the key to true
  kNumber,  // a number
  kText,    // a text
  kScale,   // a number (a percentage) or a scale mode's name
};

struct OptionFlag {
  std::string_view flag;  // "--paper"
  std::string_view key;   // "paper"
  FlagValue value;
  std::string_view help;  // what the value is, with the window's range
  // The only values taken, separated by "|"; empty when any value of its kind is taken.
  std::string_view choices = {};
};

// The flag of that name; nullptr when there is none.
const OptionFlag* findOptionFlag(std::string_view flag);

// Every flag with its kind of value: "--paper TEXT --landscape --signature NUMBER ...".
std::string flagSummary();

bool isKnownLayout(std::string_view layout);
// The layout's options as the window starts with them (its default settings as it maps them
// for the engine): an object, or for "crop" the margin.
nlohmann::json layoutDefaults(std::string_view layout);
// The layout's flags, one a line, each with its value, its range and its default.
std::string layoutFlagHelp(std::string_view layout);
// The flag whose value is the whole of the layout's options, for a layout whose options are one
// plain number ("--margin" for "crop"); empty for layouts whose options are a JSON object.
std::string_view plainOptionsFlag(std::string_view layout);
// Every layout name, for the usage text: "booklet, mini".
std::string layoutNames();
// The command that writes the duplex test sheet, its options as it starts with them (the
// window's paper, the sheet lying wide, backs not flipped) and its flags' help.
inline constexpr std::string_view kDuplexTestCommand = "duplex-test";
nlohmann::json duplexTestDefaults();
std::string duplexTestFlagHelp();

// The name of the output written for an input into an output folder: "<base>-<suffix>.pdf",
// where base is the input's file name with one trailing ".pdf" (any case) removed.
std::string outputFileName(std::string_view inputPath, std::string_view layout,
                           const nlohmann::json& options);

}  // namespace plicora::cli
