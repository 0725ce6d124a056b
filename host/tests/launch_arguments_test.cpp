/*
 * Checks how PDF paths are picked from a start's argument list and how raw arguments become valid
 * UTF-8 text. The picking is a table of named cases, each run as a test of its own; the last test
 * joins both steps, in the order raw bytes, texts, paths.
 */
#include "shell/launch_arguments.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

namespace plicora::host {
namespace {

using Texts = std::vector<std::string>;

// One argument list and the paths to be picked from it, in order; `what` also supplies the test's
// name.
struct PickCase {
  const char* what;
  Texts arguments;
  Texts paths;
};

// GoogleTest finds this by the type's namespace and prints the case's description with a failure
// instead of its raw bytes.
void PrintTo(const PickCase& c, std::ostream* out) {
  *out << c.what;
}

class PdfArgumentsTest : public testing::TestWithParam<PickCase> {};

TEST_P(PdfArgumentsTest, PicksThePdfPaths) {
  EXPECT_EQ(pdf_arguments(GetParam().arguments), GetParam().paths);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PdfArgumentsTest,
    testing::Values(
        PickCase{"mixed command line",
                 {"plicora", "C:\\A\\Report.PDF", "-", "--open=a.pdf", "", "notes.txt", "b.pdf.bak",
                  "x.Pdf"},
                 {"C:\\A\\Report.PDF", "x.Pdf"}},
        PickCase{"program path alone", {"/usr/bin/plicora.pdf"}, {}},
        PickCase{"empty list", {}, {}},
        PickCase{"nothing but the suffix", {"plicora", ".pdf"}, {".pdf"}},
        PickCase{"shorter than the suffix", {"plicora", "pdf", "df", "f"}, {}},
        PickCase{"trailing blank", {"plicora", "a.pdf "}, {}},
        PickCase{"file URL passed on as written",
                 {"plicora", "file:///home/u/My%20File.pdf"},
                 {"file:///home/u/My%20File.pdf"}},
        PickCase{"non-ASCII name with capitals", {"plicora", "Überblick.PDF"}, {"Überblick.PDF"}},
        PickCase{"dash-led names dropped", {"plicora", "-a.pdf", "--", "-"}, {}},
        PickCase{"duplicates kept, order kept",
                 {"plicora", "b.pdf", "a.pdf", "b.pdf"},
                 {"b.pdf", "a.pdf", "b.pdf"}},
        PickCase{"relative path unchanged", {"plicora", "a.pdf"}, {"a.pdf"}},
        // The program's path is passed over by its place in the list, not by its text.
        PickCase{"program path named again", {"/tmp/a.pdf", "/tmp/a.pdf"}, {"/tmp/a.pdf"}},
        // Only A-Z fold: a dotless capital I or a fullwidth letter is another character.
        PickCase{"non-ASCII look-alikes not folded",
                 {"plicora", "a.pdF", "b.pd\xEF\xBD\x86"},
                 {"a.pdF"}}),
    [](const testing::TestParamInfo<PickCase>& info) {
      std::string name = info.param.what;
      // GoogleTest accepts only letters, digits and underscores here, so "empty list" becomes
      // "empty_list". Descriptions must still differ after this, as duplicate names are refused.
      // The cast is needed because isalnum is undefined for negative values.
      std::replace_if(
          name.begin(), name.end(),
          [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
      return name;
    });

// Nothing is kept from one call to the next: a second start's list is read afresh.
TEST(PdfArguments, SameListEveryCall) {
  const Texts arguments{"plicora", "a.pdf", "b.PDF"};
  for (int call = 1; call <= 2; ++call) {
    // The parentheses around the list keep the macro from splitting it at its comma.
    EXPECT_EQ(pdf_arguments(arguments), (Texts{"a.pdf", "b.PDF"})) << "call " << call;
  }
}

TEST(ArgumentTexts, InvalidBytesBecomeReplacementCharacters) {
  // The byte E9 alone is not valid UTF-8. It becomes U+FFFD, the three bytes EF BF BD, and the
  // name still ends in ".pdf", so it is picked.
  const char* argv[] = {"plicora", "caf\xE9.pdf", "ok.pdf"};
  const Texts texts = argumentTexts(3, argv);
  EXPECT_EQ(texts, (Texts{"plicora", "caf\xEF\xBF\xBD.pdf", "ok.pdf"}));
  EXPECT_EQ(pdf_arguments(texts), (Texts{"caf\xEF\xBF\xBD.pdf", "ok.pdf"}));
}

}  // namespace
}  // namespace plicora::host
