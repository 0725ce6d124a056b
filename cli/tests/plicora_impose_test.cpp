// plicora-impose run as a program: exit statuses, messages, and what is left on disk.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "fixture_pdf.h"
#include "output_files.h"
#include "output_inspection.h"
#include "rendering.h"

namespace plicora {
namespace {

using testing::readFile;
using testing::TemporaryFolder;
using testing::writeFile;

// Runs the built program through the shell and checks its exit status, what it prints and which
// files it leaves. A typical test writes its inputs into a TemporaryFolder, calls impose with the
// arguments, checks the Finished it returns and opens the output with OutputInspection. Status 0
// means success, 1 a run that failed on its input, output or option values, and 2 a command line
// that was refused. The test of the size limit calls readInput directly instead, since it has to
// choose the limit.
struct Finished {
  int status;
  std::string out;
  std::string errors;
};

// Runs plicora-impose inside the folder with these arguments (already quoted for the shell).
Finished impose(const TemporaryFolder& folder, const std::string& arguments) {
  // Changing into the folder first lets the arguments, and the messages checked later, use bare
  // names such as in.pdf. PLICORA_IMPOSE is joined to the literals around it, so it must itself be
  // a string literal, and both paths stand in single quotes, so they must contain none.
  std::string command =
      "cd '" + folder.path() + "' && '" PLICORA_IMPOSE "' " + arguments + " >.stdout 2>.stderr";
  int status = std::system(command.c_str());
  // std::system returns a wait status, not an exit code, and WEXITSTATUS has a meaning just after
  // a normal exit. Otherwise -1 is kept, which equals none of the statuses the tests expect.
  Finished run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, "", ""};
  Bytes out = readFile(folder.path(".stdout")), errors = readFile(folder.path(".stderr"));
  // Copied by range and not as a C string, so that a PDF written to standard output keeps its zero
  // bytes.
  run.out.assign(out.begin(), out.end());
  run.errors.assign(errors.begin(), errors.end());
  // The shell made both files inside the folder. They must go before the caller lists it, or
  // filesIn would report them beside what the program left.
  std::filesystem::remove(folder.path(".stdout"));
  std::filesystem::remove(folder.path(".stderr"));
  return run;
}

// Lists one level of the folder, subfolders and dot files included, so a leftover temporary file
// would show up. The iterator gives no particular order, hence the sort; it compares bytes, which
// puts "Report" before "a".
std::vector<std::string> filesIn(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(PlicoraImpose, CountsPagesFromAFileOrStandardInput) {
  TemporaryFolder folder;
  writeFile(folder.path("three.pdf"), *testing::fixtureDocument(3));
  EXPECT_EQ(impose(folder, "count three.pdf").out, "3\n");
  // With "<" standard input is still a regular file, so readAll takes its buffer size from the
  // file. The pipe further down takes the other path, where the size is unknown.
  EXPECT_EQ(impose(folder, "count - < three.pdf").out, "3\n");
  // From a pipe, a file larger than one read arrives in pieces.
  SharedBytes many = testing::fixtureDocument(700);
  // For a pipe readAll starts with 65,536 bytes and doubles the buffer each time it is full. More
  // than 131,072 bytes make it grow at least twice, to 128 KiB and then 256 KiB; a smaller fixture
  // would not exercise that.
  ASSERT_GT(many->size(), 2u << 16);
  writeFile(folder.path("many.pdf"), *many);
  // Built by hand because the program is not the first command here. The status of a pipeline is
  // that of its last command, so the check below sees the program's status and not that of cat.
  std::string piped =
      "cd '" + folder.path() + "' && cat many.pdf | '" PLICORA_IMPOSE "' count - >count.txt";
  ASSERT_EQ(std::system(piped.c_str()), 0);
  EXPECT_EQ(readFile(folder.path("count.txt")), (Bytes{'7', '0', '0', '\n'}));
}

TEST(PlicoraImpose, ImposesWithFlagsOverOptions) {
  TemporaryFolder folder;
  writeFile(folder.path("in.pdf"), *testing::fixtureDocument(8));
  Finished run =
      impose(folder, "booklet --options '{\"paper\":\"a4\"}' --paper letter in.pdf -o out.pdf");
  ASSERT_EQ(run.status, 0) << run.errors;
  testing::OutputInspection output(shareBytes(readFile(folder.path("out.pdf"))));
  // Eight pages, two on a face, make four faces on two sheets.
  EXPECT_EQ(output.pageCount(), 4);
  // This is letter paper on its side, so the flag has won over the a4 in --options.
  EXPECT_EQ(output.mediaBox(0), (Rect{0, 0, 792, 612}));
  // The exact list also shows that the temporary file written beside out.pdf is gone.
  EXPECT_EQ(filesIn(folder.path()), (std::vector<std::string>{"in.pdf", "out.pdf"}));

  // Both ends are standard streams here, so no output file is named or made. The mini booklet puts
  // four pages on a face, which makes two faces of eight pages.
  Finished piped = impose(folder, "mini --paper a4 - -o - < in.pdf");
  ASSERT_EQ(piped.status, 0) << piped.errors;
  EXPECT_EQ(
      testing::OutputInspection(shareBytes(Bytes(piped.out.begin(), piped.out.end()))).pageCount(),
      2);
}

// 16 letter pages on four sheets: the pages of each sheet sit one creep step nearer the fold than
// those of the sheet around it, fitted by their width into the narrower cell.
TEST(PlicoraImpose, CreepMovesThePagesOfTheInnerSheetsTowardTheFold) {
  TemporaryFolder folder;
  writeFile(folder.path("in.pdf"), *testing::fixtureDocument(16));
  Finished run = impose(folder, "booklet --creep 1 in.pdf -o out.pdf");
  ASSERT_EQ(run.status, 0) << run.errors;
  testing::OutputInspection output(shareBytes(readFile(folder.path("out.pdf"))));
  // The even faces are the fronts of the four sheets, from the outermost inward, and each sheet
  // adds one creep step of 1 pt.
  const std::pair<int, double> fronts[] = {{0, 0}, {2, 1}, {4, 2}, {6, 3}};  // face, inset
  for (const auto& [face, inset] : fronts) {
    std::vector<testing::DrawnPage> drawn = output.drawnPages(face);
    // An assertion that stops the test, because the lines below index both entries.
    ASSERT_EQ(drawn.size(), 2u);
    // Half of the 792 pt sheet is 396 pt, and the inset narrows it. On face 6 a 612 pt wide page
    // is scaled by (396 - 3) / 612, about 0.642; the left page then starts at x = 3 and the right
    // one ends at 789, so the free strip lies at the outer edges and not at the fold.
    EXPECT_NEAR(drawn[0].placement[0], (396 - inset) / 612, 1e-9) << face;
    EXPECT_NEAR(drawn[0].area.x, inset, 0.01) << face;
    EXPECT_NEAR(drawn[1].area.x + drawn[1].area.width, 792 - inset, 0.01) << face;
  }
}

TEST(PlicoraImpose, AnOptionTheLayoutDoesNotReadIsIgnoredWithAWarning) {
  TemporaryFolder folder;
  writeFile(folder.path("in.pdf"), *testing::fixtureDocument(4));
  Finished run = impose(folder, "booklet --options '{\"paperr\":\"a4\"}' in.pdf -o out.pdf");
  // A misspelt key does not fail the run: the warning goes to standard error, the status stays 0,
  // and the paper below is the default letter, not a4.
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, "plicora-impose: unknown option \"paperr\" ignored\n");
  testing::OutputInspection output(shareBytes(readFile(folder.path("out.pdf"))));
  EXPECT_EQ(output.mediaBox(0), (Rect{0, 0, 792, 612}));
}

TEST(PlicoraImpose, GridNumbersAndCropNameTheirOutputs) {
  TemporaryFolder folder;
  writeFile(folder.path("in.pdf"), *testing::fixtureDocument(5));
  // The three runs share one output folder that the test does not create, so the program has to
  // make it the first time and accept it afterwards.
  for (const char* arguments :
       {"nup --paper letter --cols 2 --rows 2 --scale 90 --cell-border 1 in.pdf --out-dir out",
        "numbers --format 'Page {n}' --position topOuter in.pdf --out-dir out",
        "crop --margin 18 in.pdf --out-dir out"}) {
    Finished run = impose(folder, arguments);
    EXPECT_EQ(run.status, 0) << arguments << ": " << run.errors;
  }
  EXPECT_EQ(filesIn(folder.path("out")),
            (std::vector<std::string>{"in-2x2.pdf", "in-cropped.pdf", "in-numbered.pdf"}));
  auto output = [&](const char* name) {
    return testing::OutputInspection(shareBytes(readFile(folder.path("out/") + name)));
  };
  // Two columns by two rows hold four pages, so five pages need a second face.
  EXPECT_EQ(output("in-2x2.pdf").pageCount(), 2);
  EXPECT_EQ(output("in-numbered.pdf").pageCount(), 5);
  // 18 pt come off each side: 612 - 36 = 576 and 792 - 36 = 756. The box starts at the origin
  // again and not at 18, 18.
  EXPECT_EQ(output("in-cropped.pdf").mediaBox(0), (Rect{0, 0, 576, 756}));
  // No margin: the input comes back as it was.
  ASSERT_EQ(impose(folder, "crop --options 0 in.pdf -o same.pdf").status, 0);
  EXPECT_EQ(readFile(folder.path("same.pdf")), readFile(folder.path("in.pdf")));
}

// The grids for cutting place the pages as the engine does with the same options, and name their
// outputs after their layout.
TEST(PlicoraImpose, CutStackAndRepeatPlaceThePagesAsTheEngineDoes) {
  TemporaryFolder folder;
  const SharedBytes seven = testing::fixtureDocument(7);
  writeFile(folder.path("in.pdf"), *seven);
  struct Case {
    const char* arguments;
    const char* layout;
    const char* options;
    const char* file;
  };
  // Each case states one setup twice, as flags and as JSON for the engine. The flags name no paper
  // while the JSON says letter, so the default filled in by the command line is compared too.
  const Case cases[] = {
      {"cutstack --cols 2 --rows 2 --double-sided --cut-marks --margin 18 --gap 6", "cutstack",
       R"({"paper": "letter", "cols": 2, "rows": 2, "doubleSided": true, "cutMarks": true,
           "marginPt": 18, "gapPt": 6})",
       "in-cutstack.pdf"},
      {"repeat --cols 3 --rows 1 --direction downThenAcross", "repeat",
       R"({"paper": "letter", "cols": 3, "rows": 1, "direction": "downThenAcross"})",
       "in-repeat.pdf"},
  };
  for (const Case& c : cases) {
    Finished run = impose(folder, std::string(c.arguments) + " in.pdf --out-dir out");
    ASSERT_EQ(run.status, 0) << c.arguments << ": " << run.errors;
    testing::OutputInspection cli(shareBytes(readFile(folder.path("out/") + c.file)));
    // The engine's own result is the yardstick, so this shows that the flags reach it as the
    // matching options. It does not show that the placement itself is right.
    testing::OutputInspection engine(imposeWithJsonOptions(c.layout, seven, c.options));
    EXPECT_EQ(cli.drawnNumbersOfEveryPage(), engine.drawnNumbersOfEveryPage()) << c.arguments;
    EXPECT_EQ(cli.content(1), engine.content(1)) << c.arguments;
  }
}

TEST(PlicoraImpose, AFailedRunLeavesTheOutputAsItWas) {
  TemporaryFolder folder;
  writeFile(folder.path("in.pdf"), *testing::fixtureDocument(2));
  writeFile(folder.path("out.pdf"), Bytes{'o', 'l', 'd'});
  // Given through --options the paper passes the command line and is refused later, hence status
  // 1; the same name given to --paper is refused with 2.
  Finished run = impose(folder, "booklet --options '{\"paper\":\"A0\"}' in.pdf -o out.pdf");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.errors,
            "plicora-impose: Unknown paper \"A0\". Valid values: letter, legal, tabloid, a3, a4, "
            "a5, b5.\n");
  // The target still holds its three old bytes, since a new file is renamed over it just after a
  // complete write.
  EXPECT_EQ(readFile(folder.path("out.pdf")), (Bytes{'o', 'l', 'd'}));
  EXPECT_EQ(impose(folder, "booklet --paper a4 missing.pdf -o new.pdf").status, 1);
  // Neither failed run left a new.pdf or a temporary file.
  EXPECT_EQ(filesIn(folder.path()), (std::vector<std::string>{"in.pdf", "out.pdf"}));
}

TEST(PlicoraImpose, ManyInputsIntoAFolderNamedAfterTheirBase) {
  TemporaryFolder folder;
  writeFile(folder.path("Report.PDF"), *testing::fixtureDocument(4));
  writeFile(folder.path("a.pdf.pdf"), *testing::fixtureDocument(5));
  // Two bytes without a PDF header, placed among good inputs to show what one bad file does to the
  // rest.
  writeFile(folder.path("broken.pdf"), Bytes{'n', 'o'});
  Finished run =
      impose(folder, "mini --paper letter --jobs 2 Report.PDF a.pdf.pdf broken.pdf --out-dir out");
  // The bad input turns the status into 1 and gets one message, yet the other two files are still
  // written.
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.errors, "plicora-impose: broken.pdf is not a PDF file\n");
  EXPECT_EQ(filesIn(folder.path("out")),
            (std::vector<std::string>{"Report-mini-booklet.pdf", "a.pdf-mini-booklet.pdf"}));
  EXPECT_EQ(impose(folder, "booklet --paper a4 Report.PDF a.pdf.pdf --out-dir books").status, 0);
  EXPECT_EQ(filesIn(folder.path("books")),
            (std::vector<std::string>{"Report-booklet.pdf", "a.pdf-booklet.pdf"}));
}

TEST(PlicoraImpose, WithoutFlagsTheWindowsDefaultsAndHelpOnStandardOutput) {
  TemporaryFolder folder;
  writeFile(folder.path("in.pdf"), *testing::fixtureDocument(4));
  ASSERT_EQ(impose(folder, "booklet in.pdf -o book.pdf").status, 0);
  EXPECT_EQ(testing::OutputInspection(shareBytes(readFile(folder.path("book.pdf")))).mediaBox(0),
            (Rect{0, 0, 792, 612}));
  // The two columns and one row in the name are the layout's defaults, as no flag gives them.
  ASSERT_EQ(impose(folder, "nup in.pdf --out-dir grid").status, 0);
  EXPECT_EQ(filesIn(folder.path("grid")), std::vector<std::string>{"in-2x1.pdf"});
  Finished version = impose(folder, "--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "plicora-impose " PLICORA_VERSION "\n");
  Finished help = impose(folder, "nup --help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--cols NUMBER\n      columns: a whole number, 1 or more; the window "
                          "offers 1 to 10 (default 2)"),
            std::string::npos)
      << help.out;
  // Help that was asked for goes to standard output with status 0. A run without arguments, in the
  // table further down, prints the usage on standard error with status 2.
  Finished usage = impose(folder, "--help");
  EXPECT_EQ(usage.status, 0);
  EXPECT_TRUE(usage.out.starts_with("usage: plicora-impose"));
}

TEST(PlicoraImpose, WritesTheDuplexTestSheet) {
  TemporaryFolder folder;
  ASSERT_EQ(impose(folder, "duplex-test --paper A5 --landscape -o sheet.pdf").status, 0);
  const SharedBytes sheet = shareBytes(readFile(folder.path("sheet.pdf")));
  EXPECT_TRUE(testing::passesQpdfCheck(sheet));
  testing::OutputInspection output(sheet);
  EXPECT_EQ(output.pageCount(), 2);
  EXPECT_EQ(output.mediaBox(1), (Rect{0, 0, 420, 595}));
  // --options gets past the flag's list of papers, so the refusal comes later, with status 1 and
  // other words, and still before an output file exists.
  Finished unknown = impose(folder, "duplex-test --options '{\"paper\":\"quarto\"}' -o other.pdf");
  EXPECT_EQ(unknown.status, 1);
  EXPECT_EQ(unknown.errors,
            "plicora-impose: Unknown paper \"quarto\". Valid values: letter, legal, tabloid, a3, "
            "a4, a5, b5.\n");
  EXPECT_FALSE(std::filesystem::exists(folder.path("other.pdf")));
}

TEST(PlicoraImpose, RefusesBadUsageAndWhatCannotBeReadOrReplaced) {
  TemporaryFolder folder;
  writeFile(folder.path("in.pdf"), *testing::fixtureDocument(2));
  std::filesystem::create_directory(folder.path("folder"));
  // A FIFO without a writer would normally block whoever opens it for reading. InputFile opens it
  // without blocking and then refuses it for its type; otherwise this test would hang.
  ASSERT_EQ(::mkfifo(folder.path("fifo").c_str(), 0600), 0);
  // 50,000 levels are far beyond the limit of 64 that the message names. The text is 100,000 bytes
  // long, which still fits within the 128 KiB that Linux allows for one argument.
  std::string nested(50000, '[');
  nested += std::string(50000, ']');
  writeFile(folder.path("nested.json"), Bytes(nested.begin(), nested.end()));
  // A second in.pdf in another folder has the same base name, so with --out-dir both would become
  // in-booklet.pdf.
  std::filesystem::create_directory(folder.path("b"));
  writeFile(folder.path("b/in.pdf"), *testing::fixtureDocument(1));
  writeFile(folder.path("notes.txt"), Bytes{'n', 'o', 't', 'e', 's'});
  // The header makes this count as a PDF, but it has no trailer, so it is reported as damaged;
  // notes.txt, lacking the header, is reported as not a PDF at all.
  const std::string damaged = "%PDF-1.7\n1 0 obj\n";
  writeFile(folder.path("damaged.pdf"), Bytes(damaged.begin(), damaged.end()));
  struct Case {
    std::string arguments;
    int status;
    std::string error;   // the start of the one line on standard error
    bool usage = false;  // instead of one line, the whole usage
  };
  // The same bad value appears in pairs: --creep -3 is refused as usage with 2, while creepPt -3
  // in --options fails in the run with 1. JSON that cannot be parsed counts as usage. 1e400 is too
  // large for a double and fails in the parser, whereas 1e308 still fits and is refused for its
  // range.
  const Case cases[] = {
      {"", 2, "usage: plicora-impose", true},
      {"booklet --paper letter", 2, "plicora-impose: no input file\n"},
      {"booklet in.pdf b/in.pdf --out-dir out", 2,
       "plicora-impose: \"in.pdf\" and \"b/in.pdf\" would both be written to "
       "\"out/in-booklet.pdf\""},
      {"booklet --creep -3 in.pdf -o out.pdf", 2,
       "plicora-impose: --creep must be 0 or more, not -3\n"},
      {"booklet --options '{\"creepPt\":-3}' in.pdf -o out.pdf", 1,
       "plicora-impose: Creep must be 0 pt or more, not -3\n"},
      {"booklet --gutter -5 in.pdf -o out.pdf", 2,
       "plicora-impose: --gutter must be 0 or more, not -5\n"},
      {"nup --scale 500 in.pdf -o out.pdf", 2,
       "plicora-impose: --scale must be fit, fitWidth or noScale, or a percentage from 10 to 400, "
       "not 500\n"},
      {"booklet --paper A0 in.pdf -o out.pdf", 2,
       "plicora-impose: --paper must be letter, legal, tabloid, a3, a4, a5 or b5, not \"A0\"\n"},
      {"duplex-test --paper quarto -o out.pdf", 2,
       "plicora-impose: --paper must be letter, legal, tabloid, a3, a4, a5 or b5, not "
       "\"quarto\"\n"},
      {"booklet --cols 2 in.pdf -o out.pdf", 2,
       "plicora-impose: --cols is for nup, cutstack and repeat, not booklet\n"},
      {"booklet --options '{\"paper\" \"a4\"}' in.pdf -o out.pdf", 2,
       "plicora-impose: --options: The options are not valid JSON at line 1, column 13: syntax "
       "error while parsing object separator - unexpected string literal; expected ':'\n"},
      {"booklet --options '{\"creepPt\":1e400}' in.pdf -o out.pdf", 2,
       "plicora-impose: --options: The options are not valid JSON: number overflow parsing "
       "'1e400'\n"},
      {"booklet --options \"{\\\"a\\\":$(cat nested.json)}\" in.pdf -o out.pdf", 2,
       "plicora-impose: --options: The options are nested deeper than 64 levels."},
      {"booklet --binding top in.pdf -o out.pdf", 2,
       "plicora-impose: --binding must be left or right, not \"top\"\n"},
      {"booklet notes.txt -o out.pdf", 1, "plicora-impose: notes.txt is not a PDF file\n"},
      {"count - < notes.txt", 1, "plicora-impose: standard input is not a PDF file\n"},
      {"count damaged.pdf", 1,
       "plicora-impose: damaged.pdf is damaged: unable to find trailer dictionary while "
       "recovering damaged file\n"},
      {"booklet folder -o out.pdf", 1,
       "plicora-impose: cannot read \"folder\": it is not a regular"},
      {"booklet fifo -o out.pdf", 1, "plicora-impose: cannot read \"fifo\": it is not a regular"},
      {"count /dev/zero", 1, "plicora-impose: cannot read \"/dev/zero\": it is not a regular"},
      {"booklet in.pdf -o fifo", 1, "plicora-impose: cannot write \"fifo\": it is not a regular"},
      {"booklet in.pdf -o folder", 1,
       "plicora-impose: cannot write \"folder\": it is not a regular"},
      {"booklet in.pdf -o /dev/null", 1,
       "plicora-impose: cannot write \"/dev/null\": it is not a regular"},
      {"booklet --signature 6 in.pdf -o out.pdf", 2,
       "plicora-impose: --signature must be a multiple of 4, 0 or more, not 6\n"},
      {"booklet --options '{\"signaturePages\":6}' in.pdf -o out.pdf", 1,
       "plicora-impose: Pages per signature must be a multiple of 4, not 6\n"},
      {"nup --cell-border 1e308 in.pdf -o out.pdf", 2,
       "plicora-impose: --cell-border must be from 0 to 4, not 1e308\n"},
      {"nup --options '{\"cellBorderPt\":1e308}' in.pdf -o out.pdf", 1,
       "plicora-impose: cellBorderPt 1e+308 "},
  };
  for (const Case& c : cases) {
    Finished run = impose(folder, c.arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments;
    // Comparing just the start lets rows leave out the end of a message, as those ending in "it is
    // not a regular" do.
    EXPECT_TRUE(run.errors.starts_with(c.error)) << c.arguments << ": " << run.errors;
    if (!c.usage) {
      // Each failure must fit on one line, even the one for the deeply nested options; the usage
      // text is exempt, having many.
      EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
    }
    EXPECT_TRUE(run.out.empty()) << c.arguments;
  }
  // Checked once after the whole table: no out.pdf, no out folder and no temporary file came from
  // any row, and the FIFO is still there and was not replaced.
  EXPECT_EQ(filesIn(folder.path()),
            (std::vector<std::string>{"b", "damaged.pdf", "fifo", "folder", "in.pdf", "nested.json",
                                      "notes.txt"}));
  // The run that named this folder as its output must not have put a file into it either.
  EXPECT_TRUE(std::filesystem::is_empty(folder.path("folder")));
}

TEST(PlicoraImpose, StandardInputBeyondTheLimitIsRefused) {
  TemporaryFolder folder;
  writeFile(folder.path("in.pdf"), *testing::fixtureDocument(40));
  const std::string path = folder.path("in.pdf");
  const std::size_t size = std::filesystem::file_size(path);
  // A limit equal to the size is still accepted, because readAll refuses just what goes beyond it.
  // Its buffer is one byte larger than the file, which leaves room to see the end.
  EXPECT_EQ(countPages(cli::readInput(path, size)), 40);
  // One byte less and the first full read already passes the limit, so it throws before any page
  // is counted.
  EXPECT_THAT([&] { cli::readInput(path, size - 1); },
              ::testing::ThrowsMessage<std::runtime_error>(::testing::HasSubstr("is larger than")));
}

TEST(PlicoraImpose, AReplacedFileKeepsItsPermissionsANewOneTakesTheUmask) {
  TemporaryFolder folder;
  writeFile(folder.path("in.pdf"), *testing::fixtureDocument(2));
  writeFile(folder.path("private.pdf"), Bytes{'o', 'l', 'd'});
  // The output is a new file renamed over the old one, so these bits survive just because commit
  // sets them on the temporary file first. Without that step the result would follow the umask.
  std::filesystem::permissions(folder.path("private.pdf"), std::filesystem::perms::owner_read |
                                                               std::filesystem::perms::owner_write);
  ASSERT_EQ(impose(folder, "booklet in.pdf -o private.pdf").status, 0);
  // The umask is set in the shell that starts the program, which inherits it; the umask of the
  // test process stays as it is.
  const std::string withUmask =
      "cd '" + folder.path() + "' && umask 027 && '" PLICORA_IMPOSE "' booklet in.pdf -o new.pdf";
  ASSERT_EQ(std::system(withUmask.c_str()), 0);
  auto permissions = [&](const char* name) {
    return std::filesystem::status(folder.path(name)).permissions();
  };
  EXPECT_EQ(permissions("private.pdf"),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  using std::filesystem::perms;
  // 0666 less 027 is 0640: the owner reads and writes, the group reads, and others get nothing.
  EXPECT_EQ(permissions("new.pdf"), perms::owner_read | perms::owner_write | perms::group_read);
}

}  // namespace
}  // namespace plicora
