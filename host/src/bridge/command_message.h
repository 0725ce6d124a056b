// Reading the page's command message, {"command": name, "args": {...}}, from its JSON text.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "bridge/command_table.h"

namespace plicora::host {

inline constexpr std::string_view kNotACommandMessage =
    "a command message is an object with a \"command\" name";
inline constexpr std::string_view kCommandMessageTooDeep =
    "a command message may nest at most 64 levels deep";

struct CommandMessage {
  std::string command;
  Json args;  // an empty object when the message has none
};

// The message in `text`, or the failure text for the page. Text that nests deeper than
// kMaxJsonNesting is refused before it is parsed, so that nothing deeper is ever copied or
// serialised.
std::variant<CommandMessage, std::string> readCommandMessage(std::string_view text);

}  // namespace plicora::host
