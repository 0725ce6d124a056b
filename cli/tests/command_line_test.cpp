// Reading the command line of plicora-impose, and the names of outputs in a folder.
#include <gtest/gtest.h>

#include "command_line.h"
#include "layout_table.h"

namespace plicora::cli {
namespace {

// Checks how argument lists become an Invocation and how output files are named, without starting
// the program. Accepted command lines go through parsed, and their fields are compared with
// literals or with the objects that withDefaults builds. Refused ones go through usageMessage,
// which turns the thrown UsageError into text, so that long tables of cases can be compared in one
// loop. Names such as in.pdf are plain text here: no test creates the files.
Invocation parsed(const std::vector<std::string>& arguments) {
  // The 4 is the number of jobs to use when the arguments give no --jobs: the first test below
  // gets 4 back, and the one that passes --jobs 2 gets 2.
  return parseCommandLine(arguments, 4);
}

// The layout's defaults with these keys set.
nlohmann::json withDefaults(std::string_view layout, const char* keys) {
  nlohmann::json options = layoutDefaults(layout);
  // The merge works key by key at the top level: a key in both takes the new value, a key missing
  // from the defaults is added, and the others stay. "{}" therefore yields the plain defaults.
  options.update(nlohmann::json::parse(keys));
  return options;
}

// Gives the text of the refusal, or "accepted" when parsing succeeds, so one table can mix both
// outcomes. Just UsageError is caught; any other exception escapes and fails the test that called.
std::string usageMessage(const std::vector<std::string>& arguments) {
  try {
    parsed(arguments);
  } catch (const UsageError& error) {
    return error.what();
  }
  return "accepted";
}

TEST(CommandLine, FlagsOverrideTheSameKeysOfOptions) {
  // Covers both ways of giving a value, "--creep=0.5" in one argument and "--paper letter" in two,
  // and a switch, --flip-backs, that takes none.
  Invocation invocation = parsed(
      {"booklet", "--options", R"({"paper":"a4","creepPt":1,"gutterPt":5})", "--paper", "letter",
       "--creep=0.5", "--flip-backs", "--signature", "8", "in.pdf", "-o", "out.pdf"});
  EXPECT_EQ(invocation.action, Invocation::Action::kImpose);
  // paper goes from a4 to letter and creepPt from 1 to 0.5 because a flag names them too. gutterPt
  // keeps the 5 from --options, having no flag here, and keys that neither names come from the
  // layout's defaults.
  EXPECT_EQ(invocation.options, withDefaults("booklet", R"({"paper":"letter","creepPt":0.5,
            "gutterPt":5,"flipBacks":true,"signaturePages":8})"));
  EXPECT_EQ(invocation.inputs, std::vector<std::string>{"in.pdf"});
  EXPECT_EQ(invocation.output, "out.pdf");
  EXPECT_EQ(invocation.jobs, 4u);
}

TEST(CommandLine, GridNumberAndCropFlags) {
  EXPECT_EQ(parsed({"nup", "--cols", "3", "--rows=2", "--direction", "downThenAcross", "--scale",
                    "fitWidth", "--cell-border", "0.5", "in.pdf", "-o", "out.pdf"})
                .options,
            withDefaults("nup", R"({"cols":3,"rows":2,"direction":"downThenAcross",
            "scale":"fitWidth","cellBorderPt":0.5})"));
  // A scale that reads as a number is stored as a JSON number, not as the text "50", while a word
  // such as fitWidth above stays text.
  EXPECT_EQ(parsed({"nup", "--scale", "50", "in.pdf", "-o", "out.pdf"}).options["scale"], 50);
  // The flags are shorter than the keys they set: --start sets startAt, --skip sets skipFirst and
  // --size sets fontSizePt. --margin sets marginPt here, but replaces the whole value for crop.
  EXPECT_EQ(parsed({"numbers", "--position", "topOuter", "--start", "5", "--skip", "1", "--size",
                    "12", "--margin", "30", "--format", "{n} of {total}", "in.pdf", "-o", "o"})
                .options,
            withDefaults("numbers", R"({"position":"topOuter","startAt":5,"skipFirst":1,
            "fontSizePt":12,"marginPt":30,"format":"{n} of {total}"})"));
  // The crop margin is the whole of crop's options.
  EXPECT_EQ(parsed({"crop", "--margin", "18", "in.pdf", "-o", "out.pdf"}).options, 18);
  // A flag wins over --options also where the options are one bare number and there are no keys to
  // merge: 18 replaces 9.
  EXPECT_EQ(parsed({"crop", "--options", "9", "--margin=18", "in.pdf", "-o", "o"}).options, 18);
  EXPECT_EQ(parsed({"crop", "--options", "9", "in.pdf", "-o", "out.pdf"}).options, 9);
  // The margin is valid, so the refusal comes from --cols alone; the message lists the layouts
  // that do take the flag.
  EXPECT_EQ(usageMessage({"crop", "--margin", "18", "--cols", "2", "in.pdf", "-o", "o"}),
            "--cols is for nup, cutstack and repeat, not crop");
}

TEST(CommandLine, LayoutsStartFromTheWindowsDefaults) {
  EXPECT_EQ(parsed({"booklet", "in.pdf", "-o", "out.pdf"}).options["paper"], "letter");
  EXPECT_EQ(parsed({"nup", "in.pdf", "-o", "out.pdf"}).options, withDefaults("nup", "{}"));
  // The line above compares the parser with the same defaults table it is expected to use, so it
  // would hold whatever that table says. This pins one of the values themselves.
  EXPECT_EQ(withDefaults("nup", "{}")["cols"], 2);
  EXPECT_EQ(parsed({"crop", "in.pdf", "-o", "out.pdf"}).options, 18);
  // Paper names in any case; --options overrides only the keys it names.
  EXPECT_EQ(
      parsed({"mini", "--options", R"({"paper":"A4","gutterPt":3})", "in.pdf", "-o", "o"}).options,
      withDefaults("mini", R"({"paper":"a4","gutterPt":3})"));
  EXPECT_EQ(parsed({"nup", "--paper", "Letter", "in.pdf", "-o", "o"}).options["paper"], "letter");
  // Options that are valid JSON but not an object are handed on unchanged, with no defaults merged
  // in, and parsing does not refuse them.
  EXPECT_EQ(parsed({"booklet", "--options", "[]", "in.pdf", "-o", "o"}).options,
            nlohmann::json::array());
  EXPECT_EQ(usageMessage({"booklet", "--binding", "top", "in.pdf", "-o", "o"}),
            "--binding must be left or right, not \"top\"");
  // Help and version are accepted without an input or an output, which the layouts otherwise
  // demand.
  EXPECT_EQ(parsed({"booklet", "--help"}).action, Invocation::Action::kHelp);
  EXPECT_EQ(parsed({"--version"}).action, Invocation::Action::kVersion);
}

TEST(CommandLine, ManyInputsIntoAFolder) {
  // Inputs keep the order in which they were given, and the flags after them do not end up among
  // them.
  Invocation invocation = parsed({"mini", "a.pdf", "b.pdf", "--out-dir", "out", "--jobs", "2"});
  EXPECT_EQ(invocation.inputs, (std::vector<std::string>{"a.pdf", "b.pdf"}));
  EXPECT_EQ(invocation.outputDir, "out");
  EXPECT_EQ(invocation.jobs, 2u);
  // A lone "-" counts as an input, or as the value of -o, and not as an unknown flag.
  EXPECT_EQ(parsed({"booklet", "-", "-o", "-"}).inputs, std::vector<std::string>{"-"});
  EXPECT_EQ(parsed({"count", "x.pdf"}).action, Invocation::Action::kCount);
}

TEST(CommandLine, TheDuplexTestSheetTakesItsPaperOrientationAndFlippedBacks) {
  const Invocation plain = parsed({"duplex-test", "-o", "sheet.pdf"});
  EXPECT_EQ(plain.action, Invocation::Action::kDuplexTest);
  EXPECT_EQ(plain.output, "sheet.pdf");
  // The whole object is compared, so a further key in the options would fail the test just as a
  // wrong value would.
  EXPECT_EQ(plain.options, nlohmann::json::parse(
                               R"({"paper": "letter", "landscape": false, "flipBacks": false})"));
  EXPECT_EQ(parsed({"duplex-test", "--flip-backs", "--paper=A4", "--landscape", "-o", "x"}).options,
            nlohmann::json::parse(R"({"paper": "a4", "landscape": true, "flipBacks": true})"));
  const Invocation help = parsed({"duplex-test", "--help"});
  EXPECT_EQ(help.action, Invocation::Action::kHelp);
  // The help request still carries the layout it was asked for, which selects the text to print.
  // The text is compared in full, so a change of wording, order or indentation has to be made here
  // as well.
  EXPECT_EQ(layoutUsageText(help.layout),
            "usage: plicora-impose duplex-test [--paper P] [--landscape] [--flip-backs] -o OUT\n"
            "flags:\n"
            "  --paper TEXT\n"
            "      the paper (in any case): letter, legal, tabloid, a3, a4, a5 or b5 (default "
            "letter)\n"
            "  --landscape\n"
            "      landscape paper (default off)\n"
            "  --flip-backs\n"
            "      back faces upside down (default off)\n");
}

TEST(CommandLine, RefusesWhatCannotBeRun) {
  // Each row breaks one rule of the command line, and its message is compared whole. Where two
  // things could be reported, the row also fixes which one is: "duplex-test --out-dir x" is told
  // to use -o, not that the folder flag is unknown.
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
       "--cols is for nup, cutstack and repeat, not duplex-test"},
      {{"numbers", "--crop-marks", "a.pdf", "-o", "x"},
       "--crop-marks is for booklet, mini, nup, cutstack and repeat, not numbers"},
      {{"mini", "--signature", "8", "a.pdf", "-o", "x"}, "--signature is for booklet, not mini"},
  };
  for (const auto& [arguments, message] : cases) {
    EXPECT_EQ(usageMessage(arguments), message);
  }
  // The position counts lines and columns from 1 and points at the last character read. In the
  // second line two spaces, "paper" and a space fill columns 1 to 10, so "a4" with its quotes
  // fills 11 to 14, and the parser stops at 14 for want of a colon.
  EXPECT_EQ(usageMessage({"booklet", "--options", "{\n  \"paper\" \"a4\"}", "a", "-o", "b"}),
            "--options: The options are not valid JSON at line 2, column 14: syntax error while "
            "parsing object separator - unexpected string literal; expected ':'");
}

// Each flag's value lies in its documented range, or is one of its documented texts. Where a
// print room needs more than the window offers (creep, gutter, gap, the grids' and crop's
// margins, columns and rows), the flag takes it.
TEST(CommandLine, EachFlagTakesTheValuesItsHelpNames) {
  // The rows hold just the layout, the flag and its value. Ranges belong to the pair of layout and
  // flag: --margin 100 is accepted for nup but refused for numbers, which ends at 96. Refused
  // numbers are shown bare and refused texts in quotes.
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{"booklet", "--creep", "-3"}, "--creep must be 0 or more, not -3"},
      {{"booklet", "--creep", "-0.5"}, "--creep must be 0 or more, not -0.5"},
      {{"booklet", "--creep", "11"}, "accepted"},
      {{"booklet", "--gutter", "-5"}, "--gutter must be 0 or more, not -5"},
      {{"mini", "--gutter", "300"}, "accepted"},
      {{"booklet", "--signature", "6"}, "--signature must be a multiple of 4, 0 or more, not 6"},
      {{"booklet", "--signature", "-4"}, "--signature must be a multiple of 4, 0 or more, not -4"},
      {{"booklet", "--signature", "64"}, "accepted"},
      {{"booklet", "--paper", "A0"},
       "--paper must be letter, legal, tabloid, a3, a4, a5 or b5, not \"A0\""},
      {{"booklet", "--source-box", "page"},
       "--source-box must be media, crop, trim, bleed or art, not \"page\""},
      {{"nup", "--scale", "500"},
       "--scale must be fit, fitWidth or noScale, or a percentage from 10 to 400, not 500"},
      {{"nup", "--scale", "9.5"},
       "--scale must be fit, fitWidth or noScale, or a percentage from 10 to 400, not 9.5"},
      {{"nup", "--scale", "wide"},
       "--scale must be fit, fitWidth or noScale, or a percentage from 10 to 400, not \"wide\""},
      {{"nup", "--scale", "400"}, "accepted"},
      {{"nup", "--cols", "0"}, "--cols must be a whole number, 1 or more, not 0"},
      {{"nup", "--cols", "2.5"}, "--cols must be a whole number, 1 or more, not 2.5"},
      {{"repeat", "--rows", "20"}, "accepted"},
      {{"nup", "--cell-border", "4.5"}, "--cell-border must be from 0 to 4, not 4.5"},
      {{"nup", "--cell-border", "-1"}, "--cell-border must be from 0 to 4, not -1"},
      {{"nup", "--direction", "across"},
       "--direction must be acrossThenDown or downThenAcross, not \"across\""},
      {{"cutstack", "--gap", "-1"}, "--gap must be 0 or more, not -1"},
      {{"cutstack", "--gap", "48"}, "accepted"},
      {{"nup", "--margin", "-1"}, "--margin must be 0 or more, not -1"},
      {{"nup", "--margin", "100"}, "accepted"},
      {{"numbers", "--margin", "100"}, "--margin must be from 4 to 96, not 100"},
      {{"numbers", "--size", "50"}, "--size must be from 6 to 48, not 50"},
      {{"numbers", "--start", "0"}, "--start must be a whole number, 1 or more, not 0"},
      {{"numbers", "--skip", "1.5"}, "--skip must be a whole number, 0 or more, not 1.5"},
      {{"numbers", "--position", "middle"},
       "--position must be bottomCenter, bottomOuter, bottomInner, topCenter, topOuter or "
       "topInner, not \"middle\""},
      {{"crop", "--margin", "0"}, "--margin must be 1 or more, not 0"},
      {{"crop", "--margin", "200"}, "accepted"},
  };
  // The row is taken by value, not by reference, because the next line extends its arguments and
  // the table is const.
  for (auto [arguments, message] : cases) {
    // Without an input and an output the "accepted" rows would be refused for lacking them, and
    // the flag under test would not decide the result.
    arguments.insert(arguments.end(), {"a.pdf", "-o", "b.pdf"});
    EXPECT_EQ(usageMessage(arguments), message) << arguments[1] << " " << arguments[2];
  }
}

TEST(CommandLine, WarnsOfOptionsThatTheLayoutDoesNotRead) {
  // In the second row creepPt is typed first but cols is reported first: a JSON object keeps its
  // keys sorted, so the warnings come in alphabetical order. The last two rows expect no warning,
  // since their layouts read those keys.
  const std::pair<std::vector<std::string>, std::vector<std::string>> cases[] = {
      {{"booklet", "--options", R"({"paperr": "a4", "paper": "a4"})"},
       {"unknown option \"paperr\" ignored"}},
      {{"mini", "--options", R"({"creepPt": 1, "cols": 2})"},
       {"unknown option \"cols\" ignored", "unknown option \"creepPt\" ignored"}},
      {{"numbers", "--options", R"({"colorRGBA": [1, 0, 0, 1]})"}, {}},
      {{"nup", "--options", R"({"cols": 3})"}, {}},
  };
  for (auto [arguments, warnings] : cases) {
    arguments.insert(arguments.end(), {"a.pdf", "-o", "b.pdf"});
    EXPECT_EQ(parsed(arguments).warnings, warnings) << arguments[2];
  }
}

TEST(CommandLine, TheHelpSaysWhereAFlagTakesMoreThanTheWindowOffers) {
  // Looks for one flag's entry instead of comparing the whole help, so other flags can change
  // freely. The creep entry names the window's narrower range; the font size entry below goes
  // straight from its range to the default.
  EXPECT_NE(
      layoutUsageText("booklet").find(
          "  --creep NUMBER\n"
          "      creep per sheet in points (each sheet's pages sit this much nearer the fold than "
          "those of the sheet around it): 0 or more; the window offers 0 to 10 (default 0)\n"),
      std::string::npos);
  EXPECT_NE(
      layoutUsageText("numbers").find("  --size NUMBER\n"
                                      "      font size in points: from 6 to 48 (default 10)\n"),
      std::string::npos);
}

TEST(OutputNames, BaseLosesOneTrailingPdfInAnyCase) {
  // Each row holds the input, the layout and the expected name. dir/Report.PDF loses its folder
  // and its ending and gains the layout's suffix; a.pdf.pdf loses one ending and keeps the other;
  // /tmp/scan has none to lose.
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"dir/Report.PDF", "mini", "Report-mini-booklet.pdf"},
      {"a.pdf.pdf", "booklet", "a.pdf-booklet.pdf"},
      {"/tmp/scan", "booklet", "scan-booklet.pdf"},
      {"x.Pdf", "booklet", "x-booklet.pdf"},
      {"a.pdf", "numbers", "a-numbered.pdf"},
      {"a.pdf", "crop", "a-cropped.pdf"},
  };
  for (const auto& [input, layout, name] : cases) {
    // Empty options are enough, as the names of these layouts do not depend on them.
    EXPECT_EQ(outputFileName(input, layout, nlohmann::json::object()), name);
  }
}

TEST(OutputNames, TheGridNamesItsColumnsAndRows) {
  // Numbers are cut to whole ones: 2.9 gives 2, and 1e2 gives 100. A missing value, or one that is
  // a text, is written as "undefined", so the slash and dots of "../4" stay out of the file name.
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
