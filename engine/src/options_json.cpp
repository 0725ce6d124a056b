/*
 * Turns a layout name and a JSON record of options into one imposition run. JSON text is parsed
 * under a depth limit, the name is looked up in a table, and the entry found there reads the
 * record into typed options and calls its layout. The readers share small helpers that settle what
 * an absent, null or oddly typed value means, partly by JavaScript's rules for text and truth.
 * Errors in the name or the record are thrown as EngineError with text meant for the user. Nothing
 * is kept between calls.
 */
#include "options_json.h"

#include <algorithm>
#include <cmath>

#include "layouts.h"
#include "nup.h"
#include "output_page.h"

namespace plicora {
namespace {

void requireObject(const nlohmann::json& options) {
  if (!options.is_object()) {
    throw EngineError("The options must be a JSON object, not " + options.dump());
  }
}

// Deeper records are refused while they are read, before anything walks them recursively.
constexpr int kMaxNesting = 64;

using JsonLayout = SharedBytes (*)(LayoutRun& run, const nlohmann::json& options);

// The table's lambdas capture nothing, which is what lets them convert to this plain function
// pointer and the table be constexpr.
struct JsonLayoutEntry {
  std::string_view layout;
  JsonLayout impose;
};

// Every layout the page and the command line can ask for by name, with its record's parser.
constexpr JsonLayoutEntry kJsonLayouts[] = {
    {"booklet",
     [](LayoutRun& run, const nlohmann::json& options) {
       return imposeBooklet(run, parseBookletOptions(options));
     }},
    {"mini",
     [](LayoutRun& run, const nlohmann::json& options) {
       // Reads the same record as the booklet, so a creepPt that is not a number is refused here
       // too.
       return imposeMiniBooklet(run, parseBookletOptions(options));
     }},
    {"nup", [](LayoutRun& run,
               const nlohmann::json& options) { return imposeNUp(run, parseNUpOptions(options)); }},
    {"cutstack",
     [](LayoutRun& run, const nlohmann::json& options) {
       return imposeCutStack(run, parseCutStackOptions(options));
     }},
    {"repeat",
     [](LayoutRun& run, const nlohmann::json& options) {
       return imposeRepeat(run, parseRepeatOptions(options));
     }},
    {"numbers",
     [](LayoutRun& run, const nlohmann::json& options) {
       return numberPages(run, parseNumberingOptions(options));
     }},
    {"crop",
     [](LayoutRun& run, const nlohmann::json& options) {
       // This layout's options are the margin itself, a bare number such as 12, not an object.
       return cropMargins(run, parseCropMargin(options));
     }},
};

// A grid count as the N-up grid's messages show it: its text exactly as passed ("undefined"
// when absent, "null" for null), and the whole number it is cut to (0 unless it is a number).
struct GridCountOption {
  // The defaults stand for an absent key: 0 is outside the range checkGrid accepts, so a missing
  // count fails there with the text "undefined".
  double whole = 0;
  std::string text = "undefined";
};

GridCountOption gridCountOption(const nlohmann::json& options, std::string_view key) {
  const auto found = options.find(key);
  if (found == options.end()) {
    return {};
  }
  // Truncation goes towards zero: 2.9 gives 2, while 0.9 gives 0 and is refused by checkGrid. A
  // string such as "3" also counts as 0, but its text still reaches the message.
  return {found->is_number() ? std::trunc(found->get<double>()) : 0, jsonText(*found)};
}

std::vector<double> colourOption(const nlohmann::json& options, std::string_view key,
                                 const std::vector<double>& fallback) {
  const nlohmann::json* value = findOption(options, key);
  if (value == nullptr) {
    return fallback;
  }
  // An empty array passes, since all_of holds for no items. How many components there are and
  // whether each lies in 0...1 is checked later by numberInk, when a page is numbered.
  const bool allNumbers =
      value->is_array() && std::all_of(value->begin(), value->end(),
                                       [](const nlohmann::json& item) { return item.is_number(); });
  if (!allNumbers) {
    throw EngineError("Invalid " + std::string(key) + " \"" + jsonText(*value) +
                      "\": expected red, green, blue and opacity as numbers.");
  }
  return value->get<std::vector<double>>();
}

// The JSON library's message without its own code in front ("[json.exception.parse_error.101]"),
// its place in the text first: "The options are not valid JSON at line 1, column 2: syntax error
// while parsing object key - unexpected end of input; expected string literal".
std::string notJsonMessage(std::string_view libraryMessage) {
  if (libraryMessage.starts_with("[json.exception.")) {
    libraryMessage.remove_prefix(std::min(libraryMessage.find("] ") + 2, libraryMessage.size()));
  }
  constexpr std::string_view kParseErrorAt = "parse error at ";
  if (libraryMessage.starts_with(kParseErrorAt)) {
    libraryMessage.remove_prefix(kParseErrorAt.size());
    return "The options are not valid JSON at " + std::string(libraryMessage);
  }
  // Reached by library errors that carry no position, such as a number too large for a double
  // (1e999).
  return "The options are not valid JSON: " + std::string(libraryMessage);
}

}  // namespace

// Gives a value the text JavaScript's String() would give for arrays and objects: [1,null,[2,3]]
// becomes "1,,2,3", with null items empty and inner arrays flattened. A null on its own is still
// "null". Strings come back without quotes.
std::string jsonText(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::string:
      return value.get<std::string>();
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float:
      // Integers go through double as well, so 9007199254740993 becomes 9007199254740992 before it
      // is formatted.
      return formatNumber(value.get<double>());
    case nlohmann::json::value_t::array: {
      std::string text;
      for (std::size_t i = 0; i < value.size(); ++i) {
        text += (i ? "," : "") + (value[i].is_null() ? std::string() : jsonText(value[i]));
      }
      return text;
    }
    case nlohmann::json::value_t::object:
      return "[object Object]";
    default:
      return value.dump();  // true, false, null
  }
}

// Treats a null value like an absent key, which is how most readers here fall back to their
// defaults. The pointer refers into `options`, so it is valid only while that record lives
// unchanged.
const nlohmann::json* findOption(const nlohmann::json& options, std::string_view key) {
  auto found = options.find(key);
  return found == options.end() || found->is_null() ? nullptr : &*found;
}

std::string textOption(const nlohmann::json& options, std::string_view key,
                       const std::string& fallback) {
  const nlohmann::json* value = findOption(options, key);
  return value ? jsonText(*value) : fallback;
}

// Follows JavaScript truthiness: 0 and "" are false, but the string "false" and an empty array are
// true.
bool flagOption(const nlohmann::json& options, std::string_view key) {
  const nlohmann::json* value = findOption(options, key);
  if (value == nullptr) {
    return false;
  }
  if (value->is_boolean()) {
    return value->get<bool>();
  }
  if (value->is_number()) {
    return value->get<double>() != 0;
  }
  if (value->is_string()) {
    return !value->get<std::string>().empty();
  }
  return true;  // arrays and objects
}

double numberOption(const nlohmann::json& options, std::string_view key, double fallback) {
  const nlohmann::json* value = findOption(options, key);
  if (value == nullptr) {
    return fallback;
  }
  // Numeric strings are not converted: "12" in quotes is refused.
  if (!value->is_number()) {
    throw EngineError("Invalid " + std::string(key) + " \"" + jsonText(*value) +
                      "\": expected a number.");
  }
  return value->get<double>();
}

// Bypasses findOption so that absent and null stay distinct, as "undefined" and "null", instead of
// falling back to a default paper.
std::string paperOption(const nlohmann::json& options) {
  const auto found = options.find("paper");
  return found == options.end() ? "undefined" : jsonText(*found);
}

ScaleMode scaleOption(const nlohmann::json& options, std::string_view key) {
  const nlohmann::json* value = findOption(options, key);
  if (value == nullptr) {
    return std::string("fit");
  }
  // Only a JSON number becomes a numeric scale; the string "1.5" stays text, as a mode name does.
  if (value->is_number()) {
    return value->get<double>();
  }
  return jsonText(*value);
}

BookletOptions parseBookletOptions(const nlohmann::json& options) {
  requireObject(options);
  BookletOptions parsed;
  parsed.paper = paperOption(options);
  parsed.landscape = flagOption(options, "landscape");
  parsed.binding = textOption(options, "binding", "left");
  const nlohmann::json* rtl = findOption(options, "rtl");
  // Stricter than flagOption: only a literal true counts, so 1 or "true" leaves rtl false.
  parsed.rtl = rtl != nullptr && rtl->is_boolean() && rtl->get<bool>();
  parsed.signaturePages = numberOption(options, "signaturePages", 0);
  parsed.creepPt = numberOption(options, "creepPt", 0);
  parsed.gutterPt = numberOption(options, "gutterPt", 0);
  parsed.flipBacks = flagOption(options, "flipBacks");
  parsed.manualDuplex = flagOption(options, "manualDuplex");
  parsed.prependBlank = flagOption(options, "prependBlank");
  parsed.cropMarks = flagOption(options, "cropMarks");
  parsed.mirror = flagOption(options, "mirror");
  parsed.sourceBox = textOption(options, "sourceBox", "media");
  parsed.autoRotate = flagOption(options, "autoRotate");
  return parsed;
}

NUpOptions parseNUpOptions(const nlohmann::json& options) {
  requireObject(options);
  NUpOptions parsed;
  parsed.paper = paperOption(options);
  parsed.landscape = flagOption(options, "landscape");
  parsed.direction = textOption(options, "direction", parsed.direction);
  parsed.scale = scaleOption(options, "scale");
  parsed.cellBorderPt = numberOption(options, "cellBorderPt", 0);
  parsed.cropMarks = flagOption(options, "cropMarks");
  parsed.mirror = flagOption(options, "mirror");
  parsed.sourceBox = textOption(options, "sourceBox", "media");
  parsed.autoRotate = flagOption(options, "autoRotate");
  parsed.cutMarks = flagOption(options, "cutMarks");
  parsed.gapPt = numberOption(options, "gapPt", 0);
  parsed.marginPt = numberOption(options, "marginPt", 0);
  // The grid is checked after every other key has been read.
  const GridCountOption cols = gridCountOption(options, "cols");
  const GridCountOption rows = gridCountOption(options, "rows");
  // Receives the truncated counts for the check and the original texts for its message, so a
  // refused 0.9 is not reported as 0.
  const Grid grid = checkGrid(cols.whole, rows.whole, cols.text, rows.text);
  parsed.cols = grid.cols;
  parsed.rows = grid.rows;
  return parsed;
}

CutStackOptions parseCutStackOptions(const nlohmann::json& options) {
  // The N-up reader fills the shared part and makes its checks, including the one that the record
  // is an object.
  CutStackOptions parsed{parseNUpOptions(options)};
  parsed.doubleSided = flagOption(options, "doubleSided");
  return parsed;
}

RepeatOptions parseRepeatOptions(const nlohmann::json& options) {
  RepeatOptions parsed{parseNUpOptions(options)};
  parsed.doubleSided = flagOption(options, "doubleSided");
  return parsed;
}

NumberingOptions parseNumberingOptions(const nlohmann::json& options) {
  NumberingOptions parsed;
  // Null means all defaults here, whereas the booklet and N-up readers refuse it.
  if (options.is_null()) {
    return parsed;
  }
  requireObject(options);
  parsed.position = textOption(options, "position", parsed.position);
  parsed.startAt = numberOption(options, "startAt", parsed.startAt);
  parsed.skipFirst = numberOption(options, "skipFirst", parsed.skipFirst);
  parsed.fontSizePt = numberOption(options, "fontSizePt", parsed.fontSizePt);
  parsed.marginPt = numberOption(options, "marginPt", parsed.marginPt);
  parsed.format = textOption(options, "format", parsed.format);
  parsed.colorRGBA = colourOption(options, "colorRGBA", parsed.colorRGBA);
  return parsed;
}

// Anything but a number, including the empty object that blank text turns into, becomes NaN
// instead of an error at this point.
double parseCropMargin(const nlohmann::json& margin) {
  return margin.is_number() ? margin.get<double>() : std::nan("");
}

nlohmann::json parseJsonOptions(std::string_view optionsJson) {
  // Blank text counts as an empty record, not as a syntax error. Numbering then runs on its
  // defaults, while N-up still fails for its missing cols and rows.
  if (optionsJson.find_first_not_of(" \t\r\n") == std::string_view::npos) {
    return nlohmann::json::object();
  }
  // The outermost value is at depth 0.
  auto refuseDeepNesting = [](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
    // With the outermost value at depth 0, 64 nested arrays are accepted if the innermost is
    // empty; a 65th array, or a value inside the 64th, is at depth 64 and refused.
    if (depth >= kMaxNesting) {
      throw EngineError("The options are nested deeper than " + std::to_string(kMaxNesting) +
                        " levels.");
    }
    // Returning false would make the library drop the value silently; true keeps it.
    return true;
  };
  try {
    // The result may be any JSON value, not just an object, because crop needs a bare number. Each
    // record reader checks the shape for itself.
    return nlohmann::json::parse(optionsJson, refuseDeepNesting);
  } catch (const nlohmann::json::exception& error) {
    throw EngineError(notJsonMessage(error.what()));
  }
}

SharedBytes imposeRun(std::string_view layout, LayoutRun& run, const nlohmann::json& options) {
  for (const JsonLayoutEntry& entry : kJsonLayouts) {
    if (entry.layout == layout) {
      // The record is parsed as an argument of the layout call, so bad options fail before the
      // layout touches the run or loads its source.
      return entry.impose(run, options);
    }
  }
  // Names match exactly, case included, so "Booklet" ends here.
  throw EngineError("unknown format " + std::string(layout));
}

SharedBytes imposeWithParsedOptions(std::string_view layout, const SharedBytes& source,
                                    const nlohmann::json& options) {
  // The run lasts for this call only. A source without pages comes back as the same shared bytes,
  // which lets a caller recognise an unchanged result.
  LayoutRun run(source);
  return imposeRun(layout, run, options);
}

SharedBytes imposeWithJsonOptions(std::string_view layout, const SharedBytes& source,
                                  std::string_view optionsJson) {
  // The text is parsed before the name is looked up, so when both are wrong the JSON error is the
  // one reported.
  return imposeWithParsedOptions(layout, source, parseJsonOptions(optionsJson));
}

SharedBytes makeDuplexTestSheetWithParsedOptions(const nlohmann::json& options) {
  // Takes the booklet's record with its checks and defaults, but needs no source and therefore no
  // run.
  return makeDuplexTestSheet(parseBookletOptions(options));
}

}  // namespace plicora
