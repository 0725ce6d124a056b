// Reading the command line of plicora-impose, and the names of outputs in a folder.
#include <gtest/gtest.h>

#include "command_line.h"
#include "layout_table.h"

namespace plicora::cli {
namespace {

// A fixed core count keeps the expected number of jobs the same on every machine.
Invocation parsed(const std::vector<std::string>& arguments) {
  return parseCommandLine(arguments, 4);
}

// The layout's defaults with these keys set.
nlohmann::json withDefaults(std::string_view layout, const char* keys) {
  // update() replaces the named keys and keeps the others, so expectations follow the table when a
  // default changes. It needs an object, which rules out crop, whose default is a number.
  nlohmann::json options = layoutDefaults(layout);
  options.update(nlohmann::json::parse(keys));
  return options;
}

// An accepted command line gives "accepted", so a missing refusal shows up as a readable mismatch.
// Exceptions of other types pass through and fail the test.
std::string usageMessage(const std::vector<std::string>& arguments) {
  try {
    parsed(arguments);
  } catch (const UsageError& error) {
    return error.what();
  }
  return "accepted";
}

TEST(CommandLine, FlagsOverrideTheSameKeysOfOptions) {
  // paper and creepPt are given twice and the flags win, a4 becoming letter and 1 becoming 0.5,
  // while gutterPt keeps its 5 from --options. Both spellings of a value are used, "--creep=0.5"
  // and "--signature 8".
  Invocation invocation = parsed(
      {"booklet", "--options", R"({"paper":"a4","creepPt":1,"gutterPt":5})", "--paper", "letter",
       "--creep=0.5", "--flip-backs", "--signature", "8", "in.pdf", "-o", "out.pdf"});
  EXPECT_EQ(invocation.action, Invocation::Action::kImpose);
  // JSON numbers compare by value, so the test does not fix whether 8 is stored as an integer or
  // as a floating-point number.
  EXPECT_EQ(invocation.options, withDefaults("booklet", R"({"paper":"letter","creepPt":0.5,
            "gutterPt":5,"flipBacks":true,"signaturePages":8})"));
  EXPECT_EQ(invocation.inputs, std::vector<std::string>{"in.pdf"});
  EXPECT_EQ(invocation.output, "out.pdf");
  // No --jobs was given, so this is the core count passed by parsed().
  EXPECT_EQ(invocation.jobs, 4u);
}

TEST(CommandLine, GridNumberAndCropFlags) {
  EXPECT_EQ(parsed({"nup", "--cols", "3", "--rows=2", "--direction", "downThenAcross", "--scale",
                    "fitWidth", "--cell-border", "0.5", "in.pdf", "-o", "out.pdf"})
                .options,
            withDefaults("nup", R"({"cols":3,"rows":2,"direction":"downThenAcross",
            "scale":"fitWidth","cellBorderPt":0.5})"));
  // A percentage has to arrive as the number 50, not as the text "50", whereas a mode such as
  // fitWidth stays text.
  EXPECT_EQ(parsed({"nup", "--scale", "50", "in.pdf", "-o", "out.pdf"}).options["scale"], 50);
  EXPECT_EQ(parsed({"numbers", "--position", "topOuter", "--start", "5", "--skip", "1", "--size",
                    "12", "--margin", "30", "--format", "{n} of {total}", "in.pdf", "-o", "o"})
                .options,
            withDefaults("numbers", R"({"position":"topOuter","startAt":5,"skipFirst":1,
            "fontSizePt":12,"marginPt":30,"format":"{n} of {total}"})"));
  // The crop margin is the whole of crop's options.
  EXPECT_EQ(parsed({"crop", "--margin", "18", "in.pdf", "-o", "out.pdf"}).options, 18);
  // There are no keys to merge here, so the flag replaces the 9 outright.
  EXPECT_EQ(parsed({"crop", "--options", "9", "--margin=18", "in.pdf", "-o", "o"}).options, 18);
  EXPECT_EQ(parsed({"crop", "--options", "9", "in.pdf", "-o", "out.pdf"}).options, 9);
  // --cols is a known flag, so this refusal comes from the layout and not from the flag's name.
  EXPECT_EQ(usageMessage({"crop", "--margin", "18", "--cols", "2", "in.pdf", "-o", "o"}),
            "crop takes no flag but --margin");
}

TEST(CommandLine, LayoutsStartFromTheWindowsDefaults) {
  EXPECT_EQ(parsed({"booklet", "in.pdf", "-o", "out.pdf"}).options["paper"], "letter");
  EXPECT_EQ(parsed({"nup", "in.pdf", "-o", "out.pdf"}).options, withDefaults("nup", "{}"));
  // The line before takes its expected value from the table and would hold for any default; this
  // one pins the actual number.
  EXPECT_EQ(withDefaults("nup", "{}")["cols"], 2);
  EXPECT_EQ(parsed({"crop", "in.pdf", "-o", "out.pdf"}).options, 18);
  // Paper names in any case; --options overrides only the keys it names.
  EXPECT_EQ(
      parsed({"mini", "--options", R"({"paper":"A4","gutterPt":3})", "in.pdf", "-o", "o"}).options,
      withDefaults("mini", R"({"paper":"a4","gutterPt":3})"));
  // The flag's value is lowered as well, like the one inside --options above.
  EXPECT_EQ(parsed({"nup", "--paper", "Letter", "in.pdf", "-o", "o"}).options["paper"], "letter");
  // Options that are not an object replace the defaults whole instead of being merged into them.
  EXPECT_EQ(parsed({"booklet", "--options", "[]", "in.pdf", "-o", "o"}).options,
            nlohmann::json::array());
  // The choices come from the flag's row, "left|right", and are shown with spaces between them.
  EXPECT_EQ(usageMessage({"booklet", "--binding", "top", "in.pdf", "-o", "o"}),
            "--binding takes one of: left right (not \"top\")");
  // Help and version are accepted without an input or an output.
  EXPECT_EQ(parsed({"booklet", "--help"}).action, Invocation::Action::kHelp);
  EXPECT_EQ(parsed({"--version"}).action, Invocation::Action::kVersion);
}

TEST(CommandLine, ManyInputsIntoAFolder) {
  Invocation invocation = parsed({"mini", "a.pdf", "b.pdf", "--out-dir", "out", "--jobs", "2"});
  EXPECT_EQ(invocation.inputs, (std::vector<std::string>{"a.pdf", "b.pdf"}));
  EXPECT_EQ(invocation.outputDir, "out");
  EXPECT_EQ(invocation.jobs, 2u);
  // A lone "-" starts like a flag but must be taken as a name, both as an input and as the value
  // of -o.
  EXPECT_EQ(parsed({"booklet", "-", "-o", "-"}).inputs, std::vector<std::string>{"-"});
  EXPECT_EQ(parsed({"count", "x.pdf"}).action, Invocation::Action::kCount);
}

TEST(CommandLine, TheDuplexTestSheetTakesItsPaperOrientationAndFlippedBacks) {
  const Invocation plain = parsed({"duplex-test", "-o", "sheet.pdf"});
  EXPECT_EQ(plain.action, Invocation::Action::kDuplexTest);
  EXPECT_EQ(plain.output, "sheet.pdf");
  EXPECT_EQ(plain.options, nlohmann::json::parse(
                               R"({"paper": "letter", "landscape": false, "flipBacks": false})"));
  // The switches turn false into true, and the paper is lowered here too, although this command is
  // no row of the layout table.
  EXPECT_EQ(parsed({"duplex-test", "--flip-backs", "--paper=A4", "--landscape", "-o", "x"}).options,
            nlohmann::json::parse(R"({"paper": "a4", "landscape": true, "flipBacks": true})"));
  const Invocation help = parsed({"duplex-test", "--help"});
  EXPECT_EQ(help.action, Invocation::Action::kHelp);
  // The invocation carries the command's name in its layout field. The flags appear in the order
  // of kOptionFlags, not in the alphabetical order of the JSON keys, and rewording one of these
  // three rows' help changes this text.
  EXPECT_EQ(layoutUsageText(help.layout),
            "usage: plicora-impose duplex-test [--paper P] [--landscape] [--flip-backs] -o OUT\n"
            "flags:\n"
            "  --paper TEXT\n"
            "      letter, legal, tabloid, a3, a4, a5 or b5, in any case (default letter)\n"
            "  --landscape\n"
            "      landscape paper (default off)\n"
            "  --flip-backs\n"
            "      back faces upside down (default off)\n");
}

TEST(CommandLine, RefusesWhatCannotBeRun) {
  // Messages are compared whole, so a change of wording has to be made here as well. The list of
  // layouts in the second case also grows with each new row of the layout table.
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{}, "no layout given"},
      {{"poster", "a.pdf", "-o", "b.pdf"},
       "unknown format poster (layouts: booklet, mini, nup, cutstack, repeat, numbers, crop)"},
      {{"booklet", "a.pdf"}, "give either -o OUTPUT or --out-dir DIR"},
      {{"booklet", "a.pdf", "-o", "x", "--out-dir", "y"}, "give either -o OUTPUT or --out-dir DIR"},
      {{"booklet", "-o", "x"}, "no input file"},
      {{"booklet", "a.pdf", "b.pdf", "-o", "x"}, "several inputs need --out-dir instead of -o"},
      {{"booklet", "-", "--out-dir", "x"},
       "standard input (-) cannot be imposed into --out-dir: use -o"},
      {{"booklet", "--creep", "wide", "a.pdf", "-o", "x"}, "--creep needs a number, not \"wide\""},
      {{"booklet", "--mirror=yes", "a.pdf", "-o", "x"}, "--mirror takes no value"},
      {{"booklet", "--colour", "red", "a.pdf", "-o", "x"}, "unknown flag --colour"},
      {{"booklet", "a.pdf", "-o"}, "-o needs a value"},
      {{"booklet", "--jobs", "0", "a.pdf", "-o", "x"},
       "--jobs needs a whole number above 0, not \"0\""},
      {{"count", "a.pdf", "b.pdf"}, "count takes exactly one input"},
      {{"duplex-test", "a.pdf", "-o", "x"}, "duplex-test takes no input"},
      {{"duplex-test", "--landscape"}, "duplex-test writes one file: give -o OUT"},
      {{"duplex-test", "--out-dir", "x"}, "duplex-test writes one file: give -o OUT"},
      {{"duplex-test", "--cols", "2", "-o", "x"},
       "duplex-test takes only --paper, --landscape and --flip-backs"},
  };
  for (const auto& [arguments, message] : cases) {
    EXPECT_EQ(usageMessage(arguments), message);
  }
  // Only the beginning is compared, because what follows the colon is detail about the parse
  // failure.
  EXPECT_TRUE(usageMessage({"booklet", "--options", "{", "a", "-o", "b"})
                  .starts_with("--options: The options are not valid JSON: "));
}

TEST(OutputNames, BaseLosesOneTrailingPdfInAnyCase) {
  // Only the last extension goes, so a.pdf.pdf keeps one, and a name without an extension stays
  // whole. The empty options do no harm, as the suffixes of these layouts do not read them.
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"dir/Report.PDF", "mini", "Report-mini-booklet.pdf"},
      {"a.pdf.pdf", "booklet", "a.pdf-booklet.pdf"},
      {"/tmp/scan", "booklet", "scan-booklet.pdf"},
      {"x.Pdf", "booklet", "x-booklet.pdf"},
      {"a.pdf", "numbers", "a-numbered.pdf"},
      {"a.pdf", "crop", "a-cropped.pdf"},
  };
  for (const auto& [input, layout, name] : cases) {
    EXPECT_EQ(outputFileName(input, layout, nlohmann::json::object()), name);
  }
}

TEST(OutputNames, TheGridNamesItsColumnsAndRows) {
  // Fractions are cut, not rounded: 2.9 gives 2. The text "../4" would lead to another folder if
  // it were copied into the name, so it gives "undefined", just like a missing key.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"cols": 2, "rows": 3})", "a-2x3.pdf"},
      {R"({"cols": 2.9, "rows": 1e2})", "a-2x100.pdf"},
      {R"({"cols": "../4", "rows": 1})", "a-undefinedx1.pdf"},
      {R"({"rows": 1})", "a-undefinedx1.pdf"},
  };
  for (const auto& [options, name] : cases) {
    EXPECT_EQ(outputFileName("a.pdf", "nup", nlohmann::json::parse(options)), name);
  }
}

}  // namespace
}  // namespace plicora::cli
