/*
 * Answers questions about layouts and their flags from two constant tables, one of flag rows and
 * one of layout rows. The option key joins them: a layout takes a flag when its default JSON
 * object holds the flag's key, except where the options are one plain number and a single named
 * flag stands for them. A lookup first picks the row a layout uses for a flag, then checks that
 * the layout takes it, and the help texts are built from the rows that pass both steps. Nothing
 * here changes state; the pointers and views returned to rows stay valid for the whole run, while
 * the default JSON is parsed anew on each request.
 */
#include "layout_table.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>

namespace plicora::cli {
namespace {

// Where a print room needs more than the window offers (more sheets of creep, wider gutters,
// gaps and margins, more columns and rows of labels), a flag takes it and its help says what the
// window offers.
constexpr OptionFlag kOptionFlags[] = {
    {"--paper",
     "paper",
     FlagValue::kText,
     "the paper (in any case)",
     "letter|legal|tabloid|a3|a4|a5|b5",
     {},
     true},
    {"--landscape", "landscape", FlagValue::kSwitch, "landscape paper"},
    {"--binding", "binding", FlagValue::kText, "the edge the booklet opens from", "left|right"},
    {"--rtl", "rtl", FlagValue::kSwitch, "right-to-left reading: binds on the right"},
    {"--signature",
     "signaturePages",
     FlagValue::kNumber,
     "pages per signature (0: one signature)",
     {},
     {.least = 0, .multipleOf = 4}},
    {"--creep",
     "creepPt",
     FlagValue::kNumber,
     "creep per sheet in points (each sheet's pages sit this much nearer the fold than those of "
     "the sheet around it)",
     {},
     {.least = 0, .windowMost = 10}},
    {"--gutter",
     "gutterPt",
     FlagValue::kNumber,
     "gutter at the fold in points",
     {},
     {.least = 0, .windowMost = 72}},
    {"--flip-backs", "flipBacks", FlagValue::kSwitch, "back faces upside down"},
    {"--manual-duplex", "manualDuplex", FlagValue::kSwitch, "all fronts, then all backs"},
    {"--prepend-blank", "prependBlank", FlagValue::kSwitch, "a blank page before the first"},
    {"--crop-marks", "cropMarks", FlagValue::kSwitch, "crop marks at the sheet's corners"},
    {"--mirror", "mirror", FlagValue::kSwitch, "mirror the sheet for film or plate output"},
    {"--source-box", "sourceBox", FlagValue::kText, "the page box imposed",
     "media|crop|trim|bleed|art"},
    {"--auto-rotate", "autoRotate", FlagValue::kSwitch,
     "turn pages of the other orientation a quarter to fit their cells"},
    {"--cols",
     "cols",
     FlagValue::kNumber,
     "columns",
     {},
     {.least = 1, .windowMost = 10, .multipleOf = 1}},
    {"--rows",
     "rows",
     FlagValue::kNumber,
     "rows",
     {},
     {.least = 1, .windowMost = 10, .multipleOf = 1}},
    {"--direction", "direction", FlagValue::kText, "the order the cells fill in",
     "acrossThenDown|downThenAcross"},
    {"--scale",
     "scale",
     FlagValue::kScale,
     "the pages' scale in their cells",
     "fit|fitWidth|noScale",
     {.least = 10, .most = 400}},
    {"--cell-border",
     "cellBorderPt",
     FlagValue::kNumber,
     "cell border in points",
     {},
     {.least = 0, .most = 4}},
    {"--double-sided", "doubleSided", FlagValue::kSwitch, "two-sided: pages in fronts and backs"},
    {"--cut-marks", "cutMarks", FlagValue::kSwitch,
     "marks at every cut in the sheet's margin (a margin of 6 or more)"},
    {"--gap",
     "gapPt",
     FlagValue::kNumber,
     "gap between cells in points",
     {},
     {.least = 0, .windowMost = 36}},
    {"--position", "position", FlagValue::kText, "where the number goes",
     "bottomCenter|bottomOuter|bottomInner|topCenter|topOuter|topInner"},
    {"--start",
     "startAt",
     FlagValue::kNumber,
     "the first number",
     {},
     {.least = 1, .multipleOf = 1}},
    {"--skip",
     "skipFirst",
     FlagValue::kNumber,
     "leading pages without a number",
     {},
     {.least = 0, .multipleOf = 1}},
    {"--size",
     "fontSizePt",
     FlagValue::kNumber,
     "font size in points",
     {},
     {.least = 6, .most = 48}},
    {"--margin",
     "marginPt",
     FlagValue::kNumber,
     "margin from the page's edge in points",
     {},
     {.least = 4, .most = 96},
     false,
     "numbers"},
    {"--margin",
     "marginPt",
     FlagValue::kNumber,
     "margin cut from every side in points",
     {},
     {.least = 1, .windowMost = 144},
     false,
     "crop"},
    {"--margin",
     "marginPt",
     FlagValue::kNumber,
     "empty margin around the cells in points",
     {},
     {.least = 0, .windowMost = 72}},
    {"--format", "format", FlagValue::kText, "the text, {n} the number and {total} the count"},
};

using Suffix = std::string (*)(const nlohmann::json& options);

// One row of kLayouts. The duplex test sheet has no row, so functions that accept its command name
// handle it apart from the lookup.
struct Layout {
  std::string_view name;
  std::string_view summary;   // what the layout makes, in a sentence
  Suffix suffix;              // the end of output file names, from the options
  // Kept as text so that the table can be constexpr; layoutDefaults parses it. Its keys do more
  // than give values: a key added here makes the layout take the flag that sets that key, and a
  // key removed takes the flag away.
  std::string_view defaults;  // the window's default options, as JSON
  // Set only where `defaults` is a bare number instead of an object: this flag's value then is the
  // whole of the options, and no key is looked up.
  std::string_view plainOptionsFlag = {};
  // These keys have no entry in `defaults`, so they never show in the flag help; layoutOptionKeys
  // adds them to the keys it reports.
  std::string_view moreKeys = {};  // option keys that no flag sets, separated by "|"
};

// The window's default settings as it maps them for each layout.
constexpr std::string_view kBookletDefaults =
    R"({"paper": "letter", "landscape": false, "binding": "left", "rtl": false,
        "signaturePages": 0, "creepPt": 0, "gutterPt": 0, "flipBacks": false,
        "manualDuplex": false, "prependBlank": false, "cropMarks": false, "mirror": false,
        "sourceBox": "media", "autoRotate": false})";
// The booklet's keys without signaturePages and creepPt, which is why this layout does not take
// --signature or --creep.
constexpr std::string_view kMiniDefaults =
    R"({"paper": "letter", "landscape": false, "binding": "left", "rtl": false, "gutterPt": 0,
        "flipBacks": false, "manualDuplex": false, "prependBlank": false, "cropMarks": false,
        "mirror": false, "sourceBox": "media", "autoRotate": false})";
// The marginPt here is read through the general --margin row, from 0 up, and not through the rows
// for "numbers" or "crop".
constexpr std::string_view kNUpDefaults =
    R"({"paper": "letter", "landscape": false, "cols": 2, "rows": 1,
        "direction": "acrossThenDown", "scale": "fit", "cellBorderPt": 0, "cropMarks": false,
        "mirror": false, "sourceBox": "media", "autoRotate": false, "cutMarks": false,
        "gapPt": 0, "marginPt": 0})";
// The N-up keys plus doubleSided, shared by "cutstack" and "repeat"; that one key is why these two
// take --double-sided and "nup" does not.
constexpr std::string_view kCuttingDefaults =
    R"({"paper": "letter", "landscape": false, "cols": 2, "rows": 1,
        "direction": "acrossThenDown", "scale": "fit", "cellBorderPt": 0, "cropMarks": false,
        "mirror": false, "sourceBox": "media", "autoRotate": false, "cutMarks": false,
        "gapPt": 0, "marginPt": 0, "doubleSided": false})";
// The 24 of marginPt has to stay within the --margin row made for "numbers", from 4 to 96, since
// the help prints the range and the default side by side.
constexpr std::string_view kNumbersDefaults =
    R"({"position": "bottomCenter", "startAt": 1, "skipFirst": 0, "fontSizePt": 10,
        "marginPt": 24, "format": "{n}"})";
// Three keys, so the test sheet takes just --paper, --landscape and --flip-backs.
constexpr std::string_view kDuplexTestDefaults =
    R"({"paper": "letter", "landscape": false, "flipBacks": false})";

// A grid count in a file name: the whole number the grid uses. Any other value fails the grid
// before a file is written; it is named "undefined" and never put into a path.
std::string gridCountName(const nlohmann::json& options, const char* key) {
  const auto found = options.is_object() ? options.find(key) : options.end();
  // A count written as a JSON string, such as "2", is not a number and gets the fallback name too,
  // which keeps arbitrary text such as slashes out of the file name.
  if (found == options.end() || !found->is_number()) {
    return "undefined";
  }
  // Wide enough for any finite double in fixed notation: the largest has 309 digits, and a sign
  // may come before them, so the conversion does not run out of room.
  std::array<char, 400> digits{};
  // Truncating first matters because a precision of 0 alone would round: 2.9 gives "2", not "3".
  // Fixed notation keeps exponents out of the name, so 1e20 is written as a 1 and twenty zeros.
  auto end = std::to_chars(digits.begin(), digits.end(), std::trunc(found->get<double>()),
                           std::chars_format::fixed, 0)
                 .ptr;
  return std::string(digits.begin(), end);
}

// The order of the rows is the order in which layouts are listed in the usage and the manual page.
// The suffix lambdas capture nothing, so they convert to plain function pointers and the table can
// be a constant.
constexpr Layout kLayouts[] = {
    {"booklet",
     "A saddle-stitched booklet: two pages on each side of a sheet, the sheets folded once and "
     "nested so that they read in order; written to <base>-booklet.pdf.",
     [](const nlohmann::json&) { return std::string("booklet"); }, kBookletDefaults},
    {"mini",
     "A quarter-fold mini-booklet: eight pages on a sheet, four on each side, the lower row upside "
     "down; written to <base>-mini-booklet.pdf.",
     [](const nlohmann::json&) { return std::string("mini-booklet"); }, kMiniDefaults},
    {"nup",
     "An N-up grid: columns by rows pages on each sheet; written to <base>-<cols>x<rows>.pdf.",
     [](const nlohmann::json& options) {
       // With cols 2 and rows 2 the suffix is "2x2", so slides.pdf becomes slides-2x2.pdf. This is
       // the one suffix that depends on the options, which is why outputFileName needs them.
       return gridCountName(options, "cols") + "x" + gridCountName(options, "rows");
     },
     kNUpDefaults},
    {"cutstack",
     "Cut and stack: a grid ordered so that the printed stack, cut into its cells and the piles "
     "laid on each other in cell order, reads in order; written to <base>-cutstack.pdf.",
     [](const nlohmann::json&) { return std::string("cutstack"); }, kCuttingDefaults},
    {"repeat",
     "Step and repeat: each page fills every cell of a sheet of its own; written to "
     "<base>-repeat.pdf.",
     [](const nlohmann::json&) { return std::string("repeat"); }, kCuttingDefaults},
    {"numbers",
     "Page numbers: every page copied with its number; written to <base>-numbered.pdf.",
     [](const nlohmann::json&) { return std::string("numbered"); },
     kNumbersDefaults,
     {},
     "colorRGBA"},
    {"crop",
     "Margin cropping: the same margin cut from every side of every page; written to "
     "<base>-cropped.pdf.",
     [](const nlohmann::json&) { return std::string("cropped"); }, "18", "--margin"},
};

constexpr std::string_view kDuplexTestSummary =
    "One sheet of the booklets' paper to print two-sided: its back's arrow points the same way "
    "as the front's when the printer turns the sheet as the booklets need.";

// Returns a pointer into the table, or nullptr for a name without a row, which includes the duplex
// test command. Names are compared exactly, so "Booklet" is not found.
const Layout* findLayout(std::string_view name) {
  auto found = std::find_if(std::begin(kLayouts), std::end(kLayouts),
                            [&](const Layout& layout) { return layout.name == name; });
  return found == std::end(kLayouts) ? nullptr : found;
}

// Whether the text is the lower-case name in any case.
bool sameInAnyCase(std::string_view text, std::string_view lowerCaseName) {
  // The form with both ends compares lengths as well, so "a" does not match "a4". Only `text` is
  // lowered: an upper-case letter in the second name could never match. The cast is needed because
  // tolower is undefined for negative char values, which bytes above 127 can be.
  return std::equal(
      text.begin(), text.end(), lowerCaseName.begin(), lowerCaseName.end(),
      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

bool endsWithPdf(std::string_view name) {
  constexpr std::string_view kExtension = ".pdf";
  // The length is checked first because the subtraction is unsigned: for a name of three
  // characters it would wrap round and substr would throw.
  return name.size() >= kExtension.size() &&
         sameInAnyCase(name.substr(name.size() - kExtension.size()), kExtension);
}

// The parts of a text separated by "|".
std::vector<std::string_view> barSeparated(std::string_view text) {
  // The parts are views into `text`, so the characters behind it must outlive them; the callers
  // pass constants from the tables. An empty text gives no parts, and a bar at the very end adds
  // no empty part.
  std::vector<std::string_view> parts;
  while (!text.empty()) {
    const std::size_t bar = text.find('|');
    parts.push_back(text.substr(0, bar));
    text = bar == std::string_view::npos ? std::string_view() : text.substr(bar + 1);
  }
  return parts;
}

// "a", "a or b", "a, b or c" (or with "and").
std::string listed(const std::vector<std::string_view>& items, std::string_view last = " or ") {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // The first item is tested before the last, so a list of one gets no joining word. Three items
    // take "", ", " and `last` in turn: "a, b or c".
    text += (i == 0                  ? ""
             : i + 1 == items.size() ? std::string(last)
                                     : ", ") +
            std::string(items[i]);
  }
  return text;
}

// Writes the shortest text that reads back as the same double, so 10.0 becomes "10" and 0.5 stays
// "0.5". Such text has at most 24 characters, which fits the buffer.
std::string numberText(double value) {
  std::array<char, 32> digits{};
  return std::string(digits.data(), std::to_chars(digits.begin(), digits.end(), value).ptr);
}

// Words a range by its rule on multiples and its ends. --cols gives "a whole number, 1 or more;
// the window offers 1 to 10", --signature gives "a multiple of 4, 0 or more", and --size gives
// "from 6 to 48".
std::string rangeText(const NumberRange& range, bool withWindowRange) {
  std::string kind = range.multipleOf == 1  ? "a whole number, "
                     : range.multipleOf > 1 ? "a multiple of " + numberText(range.multipleOf) + ", "
                                            : "";
  // A hard upper end settles the text, so a `windowMost` set beside `most` would not be shown.
  if (range.most) {
    return kind + "from " + numberText(range.least) + " to " + numberText(*range.most);
  }
  std::string text = kind + numberText(range.least) + " or more";
  if (withWindowRange && range.windowMost) {
    text +=
        "; the window offers " + numberText(range.least) + " to " + numberText(*range.windowMost);
  }
  return text;
}

}  // namespace

bool isKnownLayout(std::string_view layout) {
  return findLayout(layout) != nullptr;
}

// Leaves out the duplex test command, which is a command but not a layout; commandNames includes
// it.
std::string layoutNames() {
  std::string names;
  for (const Layout& layout : kLayouts) {
    names += (names.empty() ? "" : ", ") + std::string(layout.name);
  }
  return names;
}

std::vector<std::string_view> commandNames() {
  std::vector<std::string_view> names;
  for (const Layout& layout : kLayouts) {
    names.push_back(layout.name);
  }
  names.push_back(kDuplexTestCommand);
  return names;
}

// The name must be a layout's or the duplex test command, because the row found is used without a
// check; isKnownLayout tells beforehand. The test command is compared first, as it has no row to
// find.
std::string_view layoutSummary(std::string_view layout) {
  return layout == kDuplexTestCommand ? kDuplexTestSummary : findLayout(layout)->summary;
}

// Same precondition as layoutSummary. The result is an object for every layout but "crop", where
// the text "18" parses to a plain number, so callers check is_object before looking up keys.
nlohmann::json layoutDefaults(std::string_view layout) {
  return nlohmann::json::parse(layout == kDuplexTestCommand ? kDuplexTestDefaults
                                                            : findLayout(layout)->defaults);
}

std::vector<std::string> layoutOptionKeys(std::string_view layout) {
  std::vector<std::string> keys;
  // Held in a local because items() only refers to the object: called on a temporary in the loop
  // header, it could leave the loop reading a destroyed value. The keys are copied into strings
  // for the same reason, to outlive it.
  const nlohmann::json defaults = layoutDefaults(layout);
  if (!defaults.is_object()) {
    return keys;
  }
  for (const auto& [key, value] : defaults.items()) {
    keys.push_back(key);
  }
  // The check is needed for the duplex test command, which has defaults but no row. For "numbers"
  // this step adds colorRGBA.
  if (const Layout* entry = findLayout(layout)) {
    for (std::string_view key : barSeparated(entry->moreKeys)) {
      keys.emplace_back(key);
    }
  }
  return keys;
}

std::string_view plainOptionsFlag(std::string_view layout) {
  const Layout* entry = findLayout(layout);
  return entry == nullptr ? std::string_view() : entry->plainOptionsFlag;
}

// A row made for this layout wins wherever it stands in the table; otherwise the first general row
// is used. For --margin, "numbers" and "crop" each get their own row, and "nup" gets the general
// one. "booklet" gets the general one as well, although it has no margin.
const OptionFlag* findOptionFlag(std::string_view flag, std::string_view layout) {
  const OptionFlag* found = nullptr;
  for (const OptionFlag& entry : kOptionFlags) {
    if (entry.flag != flag) {
      continue;
    }
    if (entry.layout == layout) {
      return &entry;
    }
    if (entry.layout.empty() && found == nullptr) {
      found = &entry;
    }
  }
  return found;
}

bool layoutTakesFlag(std::string_view layout, const OptionFlag& flag) {
  // For "crop" this is the only way to take a flag, since its defaults are no object. For the
  // other layouts the left side is empty and matches no row's name.
  if (plainOptionsFlag(layout) == flag.flag) {
    return true;
  }
  const nlohmann::json defaults = layoutDefaults(layout);
  return defaults.is_object() && defaults.contains(flag.key);
}

// Looks the flag up once per command, since the row can differ from one to the next.
// --double-sided gives "cutstack and repeat"; an unknown flag gives an empty text.
std::string layoutsTakingFlag(std::string_view flag) {
  std::vector<std::string_view> names;
  for (std::string_view layout : commandNames()) {
    const OptionFlag* entry = findOptionFlag(flag, layout);
    if (entry != nullptr && layoutTakesFlag(layout, *entry)) {
      names.push_back(layout);
    }
  }
  return listed(names, " and ");
}

std::vector<const OptionFlag*> layoutFlags(std::string_view layout) {
  std::vector<const OptionFlag*> flags;
  for (const OptionFlag& entry : kOptionFlags) {
    // Comparing addresses keeps one row per flag: of the three --margin rows, only the one this
    // layout would look up passes. Without it "nup" would list all three, as each has the key
    // marginPt.
    if (findOptionFlag(entry.flag, layout) == &entry && layoutTakesFlag(layout, entry)) {
      flags.push_back(&entry);
    }
  }
  return flags;
}

// The leading space is part of the result, so that it can be appended straight to a flag's name
// and a switch adds nothing.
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

std::string flagSummary() {
  std::string summary;
  for (const OptionFlag& flag : kOptionFlags) {
    // Rows made for one layout are passed over, so --margin is named once, from its general row.
    if (flag.layout.empty()) {
      summary += (summary.empty() ? "" : " ") + std::string(flag.flag) +
                 std::string(valueName(flag.value));
    }
  }
  return summary;
}

// False for any text when the flag has no choices, as with --format, so an empty `choices` has to
// be told apart before asking. "A4" is taken for --paper, but "Left" is not for --binding.
bool takesChoice(const OptionFlag& flag, std::string_view text) {
  const std::vector<std::string_view> choices = barSeparated(flag.choices);
  return std::any_of(choices.begin(), choices.end(), [&](std::string_view choice) {
    return flag.anyCase ? sameInAnyCase(text, choice) : text == choice;
  });
}

// Empty for a switch and for a flag that takes any text; the help then leaves out the colon before
// the values.
std::string takenValues(const OptionFlag& flag, bool withWindowRange) {
  switch (flag.value) {
    case FlagValue::kSwitch:
      return "";
    case FlagValue::kNumber:
      return rangeText(flag.range, withWindowRange);
    case FlagValue::kScale:
      return listed(barSeparated(flag.choices)) + ", or a percentage " +
             rangeText(flag.range, withWindowRange);
    case FlagValue::kText:
      break;
  }
  return flag.choices.empty() ? "" : listed(barSeparated(flag.choices));
}

std::string defaultText(std::string_view layout, const OptionFlag& flag) {
  const nlohmann::json defaults = layoutDefaults(layout);
  // Both branches are existing const objects, so the reference binds without a copy. The layout
  // must take the flag: indexing a const JSON object by a key it lacks is undefined. The flags
  // from layoutFlags meet this.
  const nlohmann::json& value =
      plainOptionsFlag(layout) == flag.flag ? defaults : defaults[std::string(flag.key)];
  // Strings are taken out by get because dump would keep their JSON quotes: "letter" shows as
  // letter. Numbers go through dump.
  return value.is_boolean()  ? (value.get<bool>() ? "on" : "off")
         : value.is_string() ? value.get<std::string>()
                             : value.dump();
}

// An entry has two lines: "  --gutter NUMBER", then the indented "gutter at the fold in points: 0
// or more; the window offers 0 to 72 (default 0)".
std::string layoutFlagHelp(std::string_view layout) {
  std::string help;
  for (const OptionFlag* flag : layoutFlags(layout)) {
    const std::string values = takenValues(*flag, true);
    help += "  " + std::string(flag->flag) + std::string(valueName(flag->value)) + "\n      " +
            std::string(flag->help) + (values.empty() ? "" : ": " + values) + " (default " +
            defaultText(layout, *flag) + ")\n";
  }
  return help;
}

std::string outputFileName(std::string_view inputPath, std::string_view layout,
                           const nlohmann::json& options) {
  // Without a slash find_last_of gives npos, and adding 1 wraps it to 0, so the whole path is the
  // name. Folders are dropped, so a/x.pdf and b/x.pdf give the same output name.
  std::string_view base = inputPath.substr(inputPath.find_last_of('/') + 1);
  if (endsWithPdf(base)) {
    base.remove_suffix(4);
  }
  // "in/Report.PDF" with "booklet" gives "Report-booklet.pdf", and "a.pdf.pdf" gives
  // "a.pdf-booklet.pdf". The layout must have a row in the table, which the duplex test command
  // does not.
  return std::string(base) + "-" + findLayout(layout)->suffix(options) + ".pdf";
}

}  // namespace plicora::cli
