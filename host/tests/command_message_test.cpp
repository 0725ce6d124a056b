/*
 * Covers reading a page's message into a command with arguments, and the nesting count that limits
 * how deep such a message may go. The limit is tested from both sides: a message exactly at
 * `kMaxJsonNesting` is read, one level more is refused with its own failure text.
 */
#include "bridge/command_message.h"

#include <gtest/gtest.h>

#include <string>

#include "base/json_nesting.h"

namespace plicora::host {
namespace {

// A command message whose args hold arrays nested `depth` deep: the whole message nests one
// level more.
std::string messageNesting(std::size_t depth) {
  // A depth of 2 gives {"command":"impose","args":[[]]}, which nests 3 levels with the outer
  // object.
  return R"({"command":"impose","args":)" + std::string(depth, '[') + std::string(depth, ']') + "}";
}

TEST(CommandMessageTest, ReadsTheCommandAndItsArguments) {
  struct Case {
    std::string text;
    std::string command;
    Json args;
  };
  // Missing args read as an empty object. The 200 brackets in the third row are text inside a
  // string, followed by an escaped quote, and must not count as nesting.
  const Case cases[] = {
      {R"({"command":"log","args":{"message":"hello"}})", "log", {{"message", "hello"}}},
      {R"({"command":"app_version"})", "app_version", Json::object()},
      {R"({"command":"log","args":{"message":")" + std::string(200, '[') + R"(\""}})",
       "log",
       {{"message", std::string(200, '[') + "\""}}},
      {messageNesting(kMaxJsonNesting - 1), "impose",
       Json::parse(std::string(kMaxJsonNesting - 1, '[') + std::string(kMaxJsonNesting - 1, ']'))},
  };
  for (const Case& c : cases) {
    const auto message = readCommandMessage(c.text);
    // Must be an ASSERT: std::get below would throw on the other alternative.
    ASSERT_TRUE(std::holds_alternative<CommandMessage>(message)) << c.text;
    EXPECT_EQ(std::get<CommandMessage>(message).command, c.command);
    EXPECT_EQ(std::get<CommandMessage>(message).args, c.args);
  }
}

TEST(CommandMessageTest, RefusesWhatIsNoMessageOrNestsTooDeep) {
  struct Case {
    std::string text;
    std::string_view failure;
  };
  const Case cases[] = {
      {"", kNotACommandMessage},
      {"not json", kNotACommandMessage},
      {"[1]", kNotACommandMessage},
      {R"({"command":5})", kNotACommandMessage},
      {R"({"args":{}})", kNotACommandMessage},
      {messageNesting(kMaxJsonNesting), kCommandMessageTooDeep},
      // Copying or serialising this recursively would overflow the stack.
      {messageNesting(100000), kCommandMessageTooDeep},
  };
  for (const Case& c : cases) {
    const auto message = readCommandMessage(c.text);
    // The deepest message is over 200,000 characters long, so only its first 80 are printed.
    ASSERT_TRUE(std::holds_alternative<std::string>(message)) << c.text.substr(0, 80);
    EXPECT_EQ(std::get<std::string>(message), c.failure) << c.text.substr(0, 80);
  }
}

TEST(JsonNestingTest, CountsBracketsOutsideStrings) {
  struct Case {
    std::string_view json;
    std::size_t levels;
    bool deeper;
  };
  // Levels are those open at once, so "[][][][]" needs just 1. In "]]]][[" the unmatched closing
  // brackets must not lower the count below zero, or the two opening ones after them would go
  // unnoticed.
  const Case cases[] = {
      {"1", 0, false},
      {"[]", 0, true},
      {"[]", 1, false},
      {R"({"a":[{"b":[]}]})", 4, false},
      {R"({"a":[{"b":[]}]})", 3, true},
      {R"(["[[[[", "\"[[["])", 1, false},
      {"[][][][]", 1, false},
      {"]]]][[", 1, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(nestsDeeperThan(c.json, c.levels), c.deeper) << c.json << " " << c.levels;
  }
}

}  // namespace
}  // namespace plicora::host
