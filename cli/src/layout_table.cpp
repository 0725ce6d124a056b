/*
 * Answers questions about layouts and flags from two constant tables, kLayouts and kOptionFlags,
 * searched from the top by exact name. A layout's default options are kept as JSON text and parsed
 * anew at each request. The help text joins the tables: a flag is listed for a layout when its key
 * occurs in that layout's defaults, or when it is the layout's plain flag. Output names come from
 * the input's base name and the layout's suffix function. Functions that read a layout's row use
 * the search result directly, so callers check the name with isKnownLayout first.
 */
#include "layout_table.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>

namespace plicora::cli {
namespace {

// The order of the rows is the order in flagSummary() and in the help. A row's key must be spelled
// as in the defaults below, or the help leaves the flag out. One row can serve several layouts:
// --margin sets marginPt for grids and numbers, and is the whole value for crop.
constexpr OptionFlag kOptionFlags[] = {
    {"--paper", "paper", FlagValue::kText, "letter, legal, tabloid, a3, a4, a5 or b5, in any case"},
    {"--landscape", "landscape", FlagValue::kSwitch, "landscape paper"},
    {"--binding", "binding", FlagValue::kText, "left or right", "left|right"},
    {"--rtl", "rtl", FlagValue::kSwitch, "right-to-left reading: binds on the right"},
    {"--signature", "signaturePages", FlagValue::kNumber,
     "pages per signature, a multiple of 4; 0 for one signature"},
    {"--creep", "creepPt", FlagValue::kNumber, "creep per sheet in points, 0 to 10"},
    {"--gutter", "gutterPt", FlagValue::kNumber, "gutter at the fold in points, 0 to 72"},
    {"--flip-backs", "flipBacks", FlagValue::kSwitch, "back faces upside down"},
    {"--manual-duplex", "manualDuplex", FlagValue::kSwitch, "all fronts, then all backs"},
    {"--prepend-blank", "prependBlank", FlagValue::kSwitch, "a blank page before the first"},
    {"--crop-marks", "cropMarks", FlagValue::kSwitch, "crop marks at the sheet's corners"},
    {"--mirror", "mirror", FlagValue::kSwitch, "mirror the sheet for film or plate output"},
    {"--source-box", "sourceBox", FlagValue::kText, "media, crop, trim, bleed or art"},
    {"--auto-rotate", "autoRotate", FlagValue::kSwitch,
     "turn pages of the other orientation a quarter to fit their cells"},
    {"--cols", "cols", FlagValue::kNumber, "columns, 1 to 10"},
    {"--rows", "rows", FlagValue::kNumber, "rows, 1 to 10"},
    {"--direction", "direction", FlagValue::kText, "acrossThenDown or downThenAcross"},
    {"--scale", "scale", FlagValue::kScale,
     "fit, fitWidth, noScale, or a percentage from 10 to 400"},
    {"--cell-border", "cellBorderPt", FlagValue::kNumber, "cell border in points, 0 to 4"},
    {"--double-sided", "doubleSided", FlagValue::kSwitch, "two-sided: pages in fronts and backs"},
    {"--cut-marks", "cutMarks", FlagValue::kSwitch,
     "marks at every cut in the sheet's margin (a margin of 6 or more)"},
    {"--gap", "gapPt", FlagValue::kNumber, "gap between cells in points, 0 to 36"},
    {"--position", "position", FlagValue::kText,
     "bottomCenter, bottomOuter, bottomInner, topCenter, topOuter or topInner"},
    {"--start", "startAt", FlagValue::kNumber, "the first number, 1 or more"},
    {"--skip", "skipFirst", FlagValue::kNumber, "leading pages without a number, 0 or more"},
    {"--size", "fontSizePt", FlagValue::kNumber, "font size in points, 6 to 48"},
    {"--margin", "marginPt", FlagValue::kNumber,
     "margin in points: numbers 4 to 96 from the edge, crop 1 to 144 from every side, grids 0 "
     "to 72 around the cells"},
    {"--format", "format", FlagValue::kText, "the text, {n} the number and {total} the count"},
};

using Suffix = std::string (*)(const nlohmann::json& options);

// The suffix is a plain function pointer, which a lambda without captures converts to, so the
// whole table can be constexpr.
struct Layout {
  std::string_view name;
  Suffix suffix;              // the end of output file names, from the options
  std::string_view defaults;  // the window's default options, as JSON
  // Set when the defaults are one bare JSON value instead of an object.
  std::string_view plainOptionsFlag = {};
};

// The window's default settings as it maps them for each layout.
constexpr std::string_view kBookletDefaults =
    R"({"paper": "letter", "landscape": false, "binding": "left", "rtl": false,
        "signaturePages": 0, "creepPt": 0, "gutterPt": 0, "flipBacks": false,
        "manualDuplex": false, "prependBlank": false, "cropMarks": false, "mirror": false,
        "sourceBox": "media", "autoRotate": false})";
// The booklet's keys without signaturePages and creepPt, so the help for mini shows neither
// --signature nor --creep.
constexpr std::string_view kMiniDefaults =
    R"({"paper": "letter", "landscape": false, "binding": "left", "rtl": false, "gutterPt": 0,
        "flipBacks": false, "manualDuplex": false, "prependBlank": false, "cropMarks": false,
        "mirror": false, "sourceBox": "media", "autoRotate": false})";
constexpr std::string_view kNUpDefaults =
    R"({"paper": "letter", "landscape": false, "cols": 2, "rows": 1,
        "direction": "acrossThenDown", "scale": "fit", "cellBorderPt": 0, "cropMarks": false,
        "mirror": false, "sourceBox": "media", "autoRotate": false, "cutMarks": false,
        "gapPt": 0, "marginPt": 0})";
// The keys of kNUpDefaults plus doubleSided; cutstack and repeat share it.
constexpr std::string_view kCuttingDefaults =
    R"({"paper": "letter", "landscape": false, "cols": 2, "rows": 1,
        "direction": "acrossThenDown", "scale": "fit", "cellBorderPt": 0, "cropMarks": false,
        "mirror": false, "sourceBox": "media", "autoRotate": false, "cutMarks": false,
        "gapPt": 0, "marginPt": 0, "doubleSided": false})";
constexpr std::string_view kNumbersDefaults =
    R"({"position": "bottomCenter", "startAt": 1, "skipFirst": 0, "fontSizePt": 10,
        "marginPt": 24, "format": "{n}"})";

// A grid count in a file name: the whole number the grid uses. Any other value fails the grid
// before a file is written; it is named "undefined" and never put into a path.
std::string gridCountName(const nlohmann::json& options, const char* key) {
  // Options can be any JSON value, such as the array of "--options []"; what is not an object
  // counts as having no such key.
  const auto found = options.is_object() ? options.find(key) : options.end();
  if (found == options.end() || !found->is_number()) {
    return "undefined";
  }
  // The largest double has 309 digits before the point, so with a sign it still fits and the
  // conversion cannot run out of room.
  std::array<char, 400> digits{};
  // Fixed notation with no decimals gives bare digits: 2.9 is cut to "2", and 1e2 becomes "100",
  // not "1e+02".
  auto end = std::to_chars(digits.begin(), digits.end(), std::trunc(found->get<double>()),
                           std::chars_format::fixed, 0)
                 .ptr;
  return std::string(digits.begin(), end);
}

// layoutNames() lists the rows in this order. Crop's "18" is a complete JSON text, so it parses
// like the others, to a number.
constexpr Layout kLayouts[] = {
    {"booklet", [](const nlohmann::json&) { return std::string("booklet"); }, kBookletDefaults},
    {"mini", [](const nlohmann::json&) { return std::string("mini-booklet"); }, kMiniDefaults},
    {"nup",
     [](const nlohmann::json& options) {
       return gridCountName(options, "cols") + "x" + gridCountName(options, "rows");
     },
     kNUpDefaults},
    {"cutstack", [](const nlohmann::json&) { return std::string("cutstack"); }, kCuttingDefaults},
    {"repeat", [](const nlohmann::json&) { return std::string("repeat"); }, kCuttingDefaults},
    {"numbers", [](const nlohmann::json&) { return std::string("numbered"); }, kNumbersDefaults},
    {"crop", [](const nlohmann::json&) { return std::string("cropped"); }, "18", "--margin"},
};

// The leading space lets the result be appended straight to a flag; a switch adds nothing.
std::string_view valueName(FlagValue value) {
  switch (value) {
    case FlagValue::kNumber:
      return " NUMBER";
    case FlagValue::kText:
      return " TEXT";
    case FlagValue::kScale:
      return " fit|fitWidth|noScale|PERCENT";
    case FlagValue::kSwitch:
      break;
  }
  return "";
}

// The result points into the constant table, so it stays valid for the whole run. Case counts:
// "Booklet" is not found.
const Layout* findLayout(std::string_view name) {
  auto found = std::find_if(std::begin(kLayouts), std::end(kLayouts),
                            [&](const Layout& layout) { return layout.name == name; });
  return found == std::end(kLayouts) ? nullptr : found;
}

bool endsWithPdf(std::string_view name) {
  constexpr std::string_view kExtension = ".pdf";
  // Sizes are unsigned: without this check a name of 1 character would make 1 - 4 wrap round, and
  // substr would throw.
  if (name.size() < kExtension.size()) {
    return false;
  }
  std::string_view end = name.substr(name.size() - kExtension.size());
  return std::equal(end.begin(), end.end(), kExtension.begin(), [](char a, char b) {
    // tolower is undefined for negative values other than EOF, which bytes above 127 can be where
    // char is signed; hence the cast.
    return std::tolower(static_cast<unsigned char>(a)) == b;
  });
}

}  // namespace

// Takes the flag with its dashes but without a value: "--creep=0.5" has to be split before it is
// looked up.
const OptionFlag* findOptionFlag(std::string_view flag) {
  auto found = std::find_if(std::begin(kOptionFlags), std::end(kOptionFlags),
                            [&](const OptionFlag& entry) { return entry.flag == flag; });
  return found == std::end(kOptionFlags) ? nullptr : found;
}

std::string flagSummary() {
  std::string summary;
  for (const OptionFlag& flag : kOptionFlags) {
    summary +=
        (summary.empty() ? "" : " ") + std::string(flag.flag) + std::string(valueName(flag.value));
  }
  return summary;
}

bool isKnownLayout(std::string_view layout) {
  return findLayout(layout) != nullptr;
}

// The caller owns the result and may change it without touching the table.
nlohmann::json layoutDefaults(std::string_view layout) {
  return nlohmann::json::parse(findLayout(layout)->defaults);
}

namespace {

// The flags that set the keys of `defaults` (or the plain flag, whose value is all of them),
// one a line, each with its value, its range and its default.
std::string flagHelp(const nlohmann::json& defaults, std::string_view plainFlag) {
  std::string help;
  for (const OptionFlag& flag : kOptionFlags) {
    // An object layout passes an empty plain flag, which equals no row's flag, so its rows are
    // chosen by key alone. For crop only --margin matches, and its default is the entire value,
    // 18.
    const bool plain = flag.flag == plainFlag;
    if (!plain && !(defaults.is_object() && defaults.contains(flag.key))) {
      continue;
    }
    // On a const object, operator[] must not be given a missing key; the test above has ruled that
    // out.
    const nlohmann::json& value = plain ? defaults : defaults[std::string(flag.key)];
    // Text is shown without the quotes dump() would add: letter, not "letter".
    std::string shown = value.is_boolean()  ? (value.get<bool>() ? "on" : "off")
                        : value.is_string() ? value.get<std::string>()
                                            : value.dump();
    help += "  " + std::string(flag.flag) + std::string(valueName(flag.value)) + "\n      " +
            std::string(flag.help) + " (default " + shown + ")\n";
  }
  return help;
}

}  // namespace

std::string layoutFlagHelp(std::string_view layout) {
  return flagHelp(layoutDefaults(layout), plainOptionsFlag(layout));
}

nlohmann::json duplexTestDefaults() {
  // The JSON library reads a list of pairs that each start with a string as an object, here with
  // three keys, so the help has three flags.
  return {{"paper", "letter"}, {"landscape", false}, {"flipBacks", false}};
}

std::string duplexTestFlagHelp() {
  return flagHelp(duplexTestDefaults(), {});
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
  // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole path.
  // The folder is dropped, so x/a.pdf and y/a.pdf get the same output name.
  std::string_view base = inputPath.substr(inputPath.find_last_of('/') + 1);
  if (endsWithPdf(base)) {
    base.remove_suffix(4);
  }
  return std::string(base) + "-" + findLayout(layout)->suffix(options) + ".pdf";
}

}  // namespace plicora::cli
