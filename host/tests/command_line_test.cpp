/*
 * Checks which argument lists are answered with a text alone, and the wording that the help and
 * version texts must keep. The table compares against the live texts, so rewording them can only
 * upset the second test.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

namespace plicora::host {
namespace {

TEST(CommandLineTest, HelpAndVersionAreAnsweredWithATextAlone) {
  const std::string help = helpText();
  const std::string version = versionText();
  struct Case {
    std::vector<std::string> arguments;
    std::optional<std::string> text;
  };
  // The first element is passed over as the program's name, so a list of just "--help" gets no
  // text. Help wins over version, even when "--version" stands before it.
  const Case cases[] = {
      {{"plicora"}, std::nullopt},
      {{"plicora", "a.pdf", "b.PDF"}, std::nullopt},
      {{"plicora", "--serve", "--port", "0"}, std::nullopt},
      {{"--help"}, std::nullopt},
      {{}, std::nullopt},
      {{"plicora", "--help"}, help},
      {{"plicora", "-h"}, help},
      {{"plicora", "a.pdf", "--help"}, help},
      {{"plicora", "--serve", "--help"}, help},
      {{"plicora", "--version", "--help"}, help},
      {{"plicora", "--version"}, version},
      {{"plicora", "--serve", "--version"}, version},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(textOnlyAnswer(c.arguments), c.text) << ::testing::PrintToString(c.arguments);
  }
}

TEST(CommandLineTest, TheTexts) {
  EXPECT_EQ(versionText(), "plicora " PLICORA_BUILD_VERSION "\n");
  const std::string help = helpText();
  EXPECT_TRUE(help.starts_with("Usage: plicora [FILE.pdf...]\n       plicora --serve [--port N]\n"))
      << help;
  for (const char* option : {"--serve", "--port N", "--help", "--version", "127.0.0.1:8417"}) {
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace plicora::host
