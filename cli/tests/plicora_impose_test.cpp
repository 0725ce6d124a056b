// plicora-impose run as a program: exit statuses, messages, and what is left on disk.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "fixture_pdf.h"
#include "output_inspection.h"
#include "rendering.h"

namespace plicora {
namespace {

using testing::readFile;
using testing::TemporaryFolder;
using testing::writeFile;

struct Finished {
  int status;
  std::string out;
  std::string errors;
};

// Runs plicora-impose inside the folder with these arguments (already quoted for the shell).
Finished impose(const TemporaryFolder& folder, const std::string& arguments) {
  std::string command =
      "cd '" + folder.path() + "' && '" PLICORA_IMPOSE "' " + arguments + " >.stdout 2>.stderr";
  int status = std::system(command.c_str());
  Finished run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, "", ""};
  Bytes out = readFile(folder.path(".stdout")), errors = readFile(folder.path(".stderr"));
  run.out.assign(out.begin(), out.end());
  run.errors.assign(errors.begin(), errors.end());
  std::filesystem::remove(folder.path(".stdout"));
  std::filesystem::remove(folder.path(".stderr"));
  return run;
}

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
  EXPECT_EQ(impose(folder, "count - < three.pdf").out, "3\n");
  // From a pipe, a file larger than one read arrives in pieces.
  SharedBytes many = testing::fixtureDocument(700);
  ASSERT_GT(many->size(), 2u << 16);
  writeFile(folder.path("many.pdf"), *many);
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
  EXPECT_EQ(output.pageCount(), 4);
  EXPECT_EQ(output.mediaBox(0), (Rect{0, 0, 792, 612}));
  EXPECT_EQ(filesIn(folder.path()), (std::vector<std::string>{"in.pdf", "out.pdf"}));

  Finished piped = impose(folder, "mini --paper a4 - -o - < in.pdf");
  ASSERT_EQ(piped.status, 0) << piped.errors;
  EXPECT_EQ(
      testing::OutputInspection(shareBytes(Bytes(piped.out.begin(), piped.out.end()))).pageCount(),
      2);
}

TEST(PlicoraImpose, GridNumbersAndCropNameTheirOutputs) {
  TemporaryFolder folder;
  writeFile(folder.path("in.pdf"), *testing::fixtureDocument(5));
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
  EXPECT_EQ(output("in-2x2.pdf").pageCount(), 2);
  EXPECT_EQ(output("in-numbered.pdf").pageCount(), 5);
  EXPECT_EQ(output("in-cropped.pdf").mediaBox(0), (Rect{0, 0, 576, 756}));
  // No margin: the input comes back as it was.
  ASSERT_EQ(impose(folder, "crop --options 0 in.pdf -o same.pdf").status, 0);
  EXPECT_EQ(readFile(folder.path("same.pdf")), readFile(folder.path("in.pdf")));
}

TEST(PlicoraImpose, AFailedRunLeavesTheOutputAsItWas) {
  TemporaryFolder folder;
  writeFile(folder.path("in.pdf"), *testing::fixtureDocument(2));
  writeFile(folder.path("out.pdf"), Bytes{'o', 'l', 'd'});
  Finished run = impose(folder, "booklet --paper A4 in.pdf -o out.pdf");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.errors,
            "plicora-impose: Unknown paper \"A4\". Valid values: letter, legal, tabloid, a3, a4, "
            "a5, b5.\n");
  EXPECT_EQ(readFile(folder.path("out.pdf")), (Bytes{'o', 'l', 'd'}));
  EXPECT_EQ(impose(folder, "booklet --paper a4 missing.pdf -o new.pdf").status, 1);
  EXPECT_EQ(filesIn(folder.path()), (std::vector<std::string>{"in.pdf", "out.pdf"}));
}

TEST(PlicoraImpose, UsageErrorsExitWithTwo) {
  TemporaryFolder folder;
  Finished run = impose(folder, "booklet --paper letter");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.errors, "plicora-impose: no input file\n");
  EXPECT_EQ(impose(folder, "").status, 2);
  EXPECT_EQ(impose(folder, "--help").status, 0);
}

TEST(PlicoraImpose, ManyInputsIntoAFolderNamedAfterTheirBase) {
  TemporaryFolder folder;
  writeFile(folder.path("Report.PDF"), *testing::fixtureDocument(4));
  writeFile(folder.path("a.pdf.pdf"), *testing::fixtureDocument(5));
  writeFile(folder.path("broken.pdf"), Bytes{'n', 'o'});
  Finished run =
      impose(folder, "mini --paper letter --jobs 2 Report.PDF a.pdf.pdf broken.pdf --out-dir out");
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.errors.starts_with("plicora-impose: broken.pdf: ")) << run.errors;
  EXPECT_EQ(filesIn(folder.path("out")),
            (std::vector<std::string>{"Report-mini-booklet.pdf", "a.pdf-mini-booklet.pdf"}));
  EXPECT_EQ(impose(folder, "booklet --paper a4 Report.PDF a.pdf.pdf --out-dir books").status, 0);
  EXPECT_EQ(filesIn(folder.path("books")),
            (std::vector<std::string>{"Report-booklet.pdf", "a.pdf-booklet.pdf"}));
}

TEST(PlicoraImpose, RefusesTwoInputsThatWouldShareAnOutput) {
  TemporaryFolder folder;
  std::filesystem::create_directory(folder.path("b"));
  writeFile(folder.path("x.pdf"), *testing::fixtureDocument(1));
  writeFile(folder.path("b/x.pdf"), *testing::fixtureDocument(1));
  Finished run = impose(folder, "booklet --paper a4 x.pdf b/x.pdf --out-dir out");
  EXPECT_EQ(run.status, 2);
  EXPECT_FALSE(std::filesystem::exists(folder.path("out")));
}

}  // namespace
}  // namespace plicora
