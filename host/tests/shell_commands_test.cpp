/*
 * Registers the shell commands with a sample command line and checks that each one, dispatched by
 * name, answers one exact value.
 */
#include "shell/shell_commands.h"

#include <gtest/gtest.h>

#include "service_test_support.h"

namespace plicora::host {
namespace {

TEST(ShellCommandsTest, AnswerFromTheProgramItself) {
  CommandTable commands;
  // launch_files keeps the arguments ending in .pdf in either case, so "--verbose" and "notes.txt"
  // drop out.
  addShellCommands(commands, {"plicora", "--verbose", "a.pdf", "notes.txt", "B.PDF"});
  testing::expectAnswers(commands,
                         {
                             {"app_version", Json::object(), PLICORA_BUILD_VERSION},
                             {"launch_files", Json::object(), Json::array({"a.pdf", "B.PDF"})},
                             {"log", {{"message", "the page has loaded"}}, nullptr},
                         });
}

}  // namespace
}  // namespace plicora::host
