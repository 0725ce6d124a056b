#include "layout_table.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>

namespace plicora::cli {
namespace {

constexpr OptionFlag kOptionFlags[] = {
    {"--paper", "paper", FlagValue::kText},
    {"--landscape", "landscape", FlagValue::kSwitch},
    {"--binding", "binding", FlagValue::kText},
    {"--rtl", "rtl", FlagValue::kSwitch},
    {"--signature", "signaturePages", FlagValue::kNumber},
    {"--creep", "creepPt", FlagValue::kNumber},
    {"--gutter", "gutterPt", FlagValue::kNumber},
    {"--flip-backs", "flipBacks", FlagValue::kSwitch},
    {"--manual-duplex", "manualDuplex", FlagValue::kSwitch},
    {"--prepend-blank", "prependBlank", FlagValue::kSwitch},
    {"--crop-marks", "cropMarks", FlagValue::kSwitch},
    {"--mirror", "mirror", FlagValue::kSwitch},
    {"--source-box", "sourceBox", FlagValue::kText},
    {"--cols", "cols", FlagValue::kNumber},
    {"--rows", "rows", FlagValue::kNumber},
    {"--direction", "direction", FlagValue::kText},
    {"--scale", "scale", FlagValue::kScale},
    {"--cell-border", "cellBorderPt", FlagValue::kNumber},
    {"--position", "position", FlagValue::kText},
    {"--start", "startAt", FlagValue::kNumber},
    {"--skip", "skipFirst", FlagValue::kNumber},
    {"--size", "fontSizePt", FlagValue::kNumber},
    {"--margin", "marginPt", FlagValue::kNumber},
    {"--format", "format", FlagValue::kText},
};

using Suffix = std::string (*)(const nlohmann::json& options);

struct Layout {
  std::string_view name;
  Suffix suffix;  // the end of output file names, from the options
  std::string_view plainOptionsFlag = {};
};

// A grid count in a file name: the whole number the grid uses. Any other value fails the grid
// before a file is written; it is named "undefined" and never put into a path.
std::string gridCountName(const nlohmann::json& options, const char* key) {
  const auto found = options.is_object() ? options.find(key) : options.end();
  if (found == options.end() || !found->is_number()) {
    return "undefined";
  }
  std::array<char, 400> digits{};
  auto end = std::to_chars(digits.begin(), digits.end(), std::trunc(found->get<double>()),
                           std::chars_format::fixed, 0)
                 .ptr;
  return std::string(digits.begin(), end);
}

constexpr Layout kLayouts[] = {
    {"booklet", [](const nlohmann::json&) { return std::string("booklet"); }},
    {"mini", [](const nlohmann::json&) { return std::string("mini-booklet"); }},
    {"nup",
     [](const nlohmann::json& options) {
       return gridCountName(options, "cols") + "x" + gridCountName(options, "rows");
     }},
    {"numbers", [](const nlohmann::json&) { return std::string("numbered"); }},
    {"crop", [](const nlohmann::json&) { return std::string("cropped"); }, "--margin"},
};

const Layout* findLayout(std::string_view name) {
  auto found = std::find_if(std::begin(kLayouts), std::end(kLayouts),
                            [&](const Layout& layout) { return layout.name == name; });
  return found == std::end(kLayouts) ? nullptr : found;
}

bool endsWithPdf(std::string_view name) {
  constexpr std::string_view kExtension = ".pdf";
  if (name.size() < kExtension.size()) {
    return false;
  }
  std::string_view end = name.substr(name.size() - kExtension.size());
  return std::equal(end.begin(), end.end(), kExtension.begin(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == b;
  });
}

}  // namespace

const OptionFlag* findOptionFlag(std::string_view flag) {
  auto found = std::find_if(std::begin(kOptionFlags), std::end(kOptionFlags),
                            [&](const OptionFlag& entry) { return entry.flag == flag; });
  return found == std::end(kOptionFlags) ? nullptr : found;
}

std::string flagSummary() {
  std::string summary;
  for (const OptionFlag& flag : kOptionFlags) {
    summary += (summary.empty() ? "" : " ") + std::string(flag.flag);
    summary += flag.value == FlagValue::kNumber  ? " NUMBER"
               : flag.value == FlagValue::kText  ? " TEXT"
               : flag.value == FlagValue::kScale ? " fit|fitWidth|noScale|PERCENT"
                                                 : "";
  }
  return summary;
}

bool isKnownLayout(std::string_view layout) {
  return findLayout(layout) != nullptr;
}

std::string_view plainOptionsFlag(std::string_view layout) {
  return findLayout(layout)->plainOptionsFlag;
}

std::string layoutNames() {
  std::string names;
  for (const Layout& layout : kLayouts) {
    names += (names.empty() ? "" : ", ") + std::string(layout.name);
  }
  return names;
}

std::string outputFileName(std::string_view inputPath, std::string_view layout,
                           const nlohmann::json& options) {
  std::string_view base = inputPath.substr(inputPath.find_last_of('/') + 1);
  if (endsWithPdf(base)) {
    base.remove_suffix(4);
  }
  return std::string(base) + "-" + findLayout(layout)->suffix(options) + ".pdf";
}

}  // namespace plicora::cli
