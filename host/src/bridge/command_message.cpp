/*
 * Turns the page's JSON text into a command name with arguments, or into a failure text.
 */
#include "bridge/command_message.h"

#include <utility>

#include "base/json_nesting.h"

namespace plicora::host {

std::variant<CommandMessage, std::string> readCommandMessage(std::string_view text) {
  if (nestsDeeperThan(text, kMaxJsonNesting)) {
    return std::string(kCommandMessageTooDeep);
  }
  // With exceptions switched off, malformed text gives a discarded value, which is no object and
  // so fails the next test.
  Json request = Json::parse(text, nullptr, false);
  if (!request.is_object() || !request.contains("command") || !request["command"].is_string()) {
    return std::string(kNotACommandMessage);
  }
  Json args = request.contains("args") ? std::move(request["args"]) : Json::object();
  return CommandMessage{request["command"].get<std::string>(), std::move(args)};
}

}  // namespace plicora::host
