// The manual page as man shows it on an 80-column terminal.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "manual_page.h"
#include "rendering.h"

namespace plicora::cli {
namespace {

struct Rendered {
  std::string text;
  std::string warnings;
};

// The page formatted by groff as man formats it for 80 columns, with every warning on.
Rendered renderedAt80Columns() {
  plicora::testing::TemporaryFolder folder;
  std::ofstream(folder.path("page.1")) << manualPage();
  const std::string command = "'" GROFF_TOOL "' -man -Tutf8 -rLL=80n -rLT=80n -ww -P-cbou '" +
                              folder.path("page.1") + "' >'" + folder.path("page.txt") + "' 2>'" +
                              folder.path("warnings.txt") + "'";
  EXPECT_EQ(std::system(command.c_str()), 0);
  auto read = [&](const char* name) {
    std::ostringstream text;
    text << std::ifstream(folder.path(name)).rdbuf();
    return text.str();
  };
  return {read("page.txt"), read("warnings.txt")};
}

// Characters, not bytes: groff writes some as UTF-8 sequences.
std::size_t columns(const std::string& line) {
  std::size_t count = 0;
  for (unsigned char c : line) {
    count += (c & 0xC0) != 0x80;
  }
  return count;
}

TEST(ManualPage, ReadsCleanlyAt80Columns) {
  const Rendered page = renderedAt80Columns();
  EXPECT_EQ(page.warnings, "");
  std::istringstream lines(page.text);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_LE(columns(line), 80u) << line;
    // Hyphenated words would break flags and file names.
    EXPECT_EQ(line.find("\u2010"), std::string::npos) << line;
  }
  for (const char* part :
       {"\nNAME\n       plicora-impose - impose PDF files", "\nSYNOPSIS\n", "\nDESCRIPTION\n",
        "\n   booklet\n", "\n   mini\n", "\n   nup\n", "\n   cutstack\n", "\n   repeat\n",
        "\n   numbers\n", "\n   crop\n", "\n   duplex-test\n", "\nOPTIONS\n", "\nEXIT STATUS\n",
        "\nEXAMPLES\n"}) {
    EXPECT_NE(page.text.find(part), std::string::npos) << part;
  }
  // Lines break and justified lines widen the spaces anywhere between words.
  std::string words = std::regex_replace(page.text, std::regex("\\s+"), " ");
  EXPECT_NE(words.find(" --creep NUMBER creep per sheet in points (each sheet's pages sit this "
                       "much nearer the fold than those of the sheet around it): 0 or more; the "
                       "window offers 0 to 10. Default: 0. "),
            std::string::npos)
      << words;
}

}  // namespace
}  // namespace plicora::cli
