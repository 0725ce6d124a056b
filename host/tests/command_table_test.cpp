/*
 * Commands are registered in a table, dispatched by name and answered through a Reply, whose
 * outcome lands in an Answer for inspection. The central rule is that every invocation gets
 * exactly one outcome, whether the command resolves, throws, drops its reply or keeps it for
 * later. The last test covers the readers that take typed arguments out of the JSON.
 */
#include "bridge/command_table.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

namespace plicora::host {
namespace {

// Collects the one outcome of an invocation and counts completions.
struct Answer {
  std::optional<Outcome> outcome;
  int completions = 0;

  // The callback holds `this`, so the Answer must stay in place until its reply has completed or
  // been destroyed.
  Reply reply() {
    return Reply([this](Outcome result) {
      outcome = std::move(result);
      ++completions;
    });
  }
};

TEST(CommandTable, RunsTheCommandWithItsArguments) {
  CommandTable table;
  table.add("echo", [](const Json& args, Reply reply) { std::move(reply).resolve(args["v"]); });
  Answer answer;
  table.dispatch("echo", Json{{"v", 7}}, answer.reply());
  ASSERT_TRUE(answer.outcome);
  EXPECT_TRUE(answer.outcome->succeeded);
  EXPECT_EQ(answer.outcome->value, Json(7));
}

TEST(CommandTable, UnknownAndDifferentlyCasedNamesAreRefused) {
  CommandTable table;
  table.add("print_file", [](const Json&, Reply reply) { std::move(reply).resolve(nullptr); });
  // Names match exactly: neither another letter case nor a trailing space finds "print_file".
  for (const char* name : {"Print_File", "print_file ", "nothing"}) {
    Answer answer;
    table.dispatch(name, Json::object(), answer.reply());
    ASSERT_TRUE(answer.outcome) << name;
    EXPECT_FALSE(answer.outcome->succeeded);
    EXPECT_EQ(answer.outcome->failure, "unknown command \"" + std::string(name) + "\"");
  }
}

TEST(CommandTable, AThrownErrorBecomesTheFailureText) {
  CommandTable table;
  // Both commands throw while still owning their Reply. The completion counts below show that its
  // destruction adds no second answer to the failure made from the exception.
  table.add("open", [](const Json& args, Reply) { requireText(args, "open", "path"); });
  table.add("boom", [](const Json&, Reply) { throw std::runtime_error("disk full"); });
  Answer missing;
  table.dispatch("open", Json{{"path", 3}}, missing.reply());
  EXPECT_EQ(missing.outcome->failure,
            "invalid args for command \"open\": \"path\" must be a string");
  EXPECT_EQ(missing.completions, 1);
  Answer boom;
  table.dispatch("boom", Json::object(), boom.reply());
  EXPECT_EQ(boom.outcome->failure, "disk full");
  EXPECT_EQ(boom.completions, 1);
}

TEST(Reply, CompletesOnceAndADroppedReplyFails) {
  Answer twice;
  {
    // Three things could complete a second time here: the late reject, the moved-from `reply` and
    // the end of `moved`. The count of 1 and the kept success rule them all out.
    Reply reply = twice.reply();
    Reply moved = std::move(reply);
    std::move(moved).resolve(1);
    std::move(moved).reject("late");
  }
  EXPECT_EQ(twice.completions, 1);
  EXPECT_TRUE(twice.outcome->succeeded);

  // The reply is destroyed unanswered at the closing brace, which must itself deliver a failure,
  // or the caller would wait forever.
  Answer dropped;
  { Reply reply = dropped.reply(); }
  EXPECT_EQ(dropped.completions, 1);
  EXPECT_EQ(dropped.outcome->failure, "the command ended without an answer");
}

TEST(Reply, AReplyKeptForLaterAnswersLater) {
  CommandTable table;
  // `kept` is declared before `answer` and so destroyed after it; it must be resolved within the
  // test, or its destructor would report to an Answer that is gone.
  std::optional<Reply> kept;
  table.add("slow", [&kept](const Json&, Reply reply) { kept.emplace(std::move(reply)); });
  Answer answer;
  table.dispatch("slow", Json::object(), answer.reply());
  // Dispatch has returned by now, yet moving the reply out of the command has not counted as
  // dropping it.
  EXPECT_FALSE(answer.outcome);
  std::move(*kept).resolve("done");
  EXPECT_EQ(answer.outcome->value, Json("done"));
}

TEST(ArgumentReaders, NameTheCommandTheArgumentAndTheType) {
  EXPECT_EQ(requireText(Json{{"path", "/a.pdf"}}, "c", "path"), "/a.pdf");
  EXPECT_EQ(requireInt(Json{{"handle", 12}}, "c", "handle"), 12);
  EXPECT_EQ(requireInt(Json{{"handle", -3}}, "c", "handle"), -3);
  EXPECT_TRUE(requireBool(Json{{"on", true}}, "c", "on"));

  // 18446744073709551615 is the largest unsigned 64-bit value and exceeds the signed maximum of
  // 9223372036854775807, so it is refused rather than wrapped to -1. The last row passes args that
  // are no object at all.
  const std::vector<std::pair<Json, std::string>> badInts{
      {Json::object(), "whole number"},
      {Json{{"handle", "4"}}, "whole number"},
      {Json{{"handle", 1.5}}, "whole number"},
      {Json{{"handle", nullptr}}, "whole number"},
      {Json{{"handle", 18446744073709551615u}}, "whole number"},
      {Json::array(), "whole number"}};
  for (const auto& [args, type] : badInts) {
    try {
      requireInt(args, "release", "handle");
      // Reached only when nothing was thrown, which would otherwise let the row pass unnoticed.
      ADD_FAILURE() << args.dump();
    } catch (const ArgumentError& error) {
      EXPECT_STREQ(error.what(),
                   ("invalid args for command \"release\": \"handle\" must be a " + type).c_str());
    }
  }
  EXPECT_THROW(requireText(Json(nullptr), "c", "path"), ArgumentError);
  // A number does not stand in for a boolean, not even 1.
  EXPECT_THROW(requireBool(Json{{"on", 1}}, "c", "on"), ArgumentError);
}

}  // namespace
}  // namespace plicora::host
