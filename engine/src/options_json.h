// OPTIONS AS JSON: the one adapter from the option records of the page and the command line to
// the engine's typed records. An absent key (or null) takes its default; a value of the wrong
// JSON type reaches the engine in the text form its message then shows, as the page's script
// would write it (paper 5 gives Unknown paper "5"; a scale given as the text "50" is not a
// number and fails as an unknown scale mode).
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

#include "layout_frame.h"
#include "plicora/engine.h"

namespace plicora {

// The value as text, as the page's script would write it: texts as they are, numbers in their
// shortest form, true, false and null by name, arrays joined by commas, objects as
// "[object Object]".
std::string jsonText(const nlohmann::json& value);

// The value of an option key; nullptr when the key is absent or null.
const nlohmann::json* findOption(const nlohmann::json& options, std::string_view key);
// A text option: the default when absent, else the value as text.
std::string textOption(const nlohmann::json& options, std::string_view key,
                       const std::string& fallback);
// A flag option: the value's truth as the page's script sees it (false, 0, "" and null are
// false); false when absent.
bool flagOption(const nlohmann::json& options, std::string_view key);
// A length or count: the default when absent; a value that is not a number fails, naming the
// key and the value.
double numberOption(const nlohmann::json& options, std::string_view key, double fallback);
// The paper's name as text; "undefined" when absent, as the page's script would write it.
std::string paperOption(const nlohmann::json& options);
// A scale mode: a number is a percentage, anything else is kept as its text.
ScaleMode scaleOption(const nlohmann::json& options, std::string_view key);

// One parse function per option record. Each fails when the options are not a JSON object.
BookletOptions parseBookletOptions(const nlohmann::json& options);
// The grid's dimensions are checked here, where their messages can show them as written.
NUpOptions parseNUpOptions(const nlohmann::json& options);
// N-up's options and doubleSided.
CutStackOptions parseCutStackOptions(const nlohmann::json& options);
RepeatOptions parseRepeatOptions(const nlohmann::json& options);
// Null options, like absent ones, take every default.
NumberingOptions parseNumberingOptions(const nlohmann::json& options);
// The crop margin is a plain number; anything else is not a number (NaN), which crops nothing.
double parseCropMargin(const nlohmann::json& margin);

// The layout of that name as a run, with its options read by its record's parser; an unknown
// name fails.
SharedBytes imposeRun(std::string_view layout, LayoutRun& run, const nlohmann::json& options);

}  // namespace plicora
