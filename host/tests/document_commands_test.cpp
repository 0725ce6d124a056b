/*
 * Drives the document commands by name, with JSON arguments going in and an Outcome coming back.
 * Behind the commands stand a document store and a set of chosen paths that the tests also reach
 * directly, to look at what was kept or to play the part of the save dialog. Handles link the
 * steps: opening or imposing gives one, and exporting, printing, planning and releasing take it.
 * Expected engine failures are mostly taken from the engine itself, so these tests pin what the
 * commands pass on and not the engine's wording.
 */
#include "documents/document_commands.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <sstream>

#include "service_test_support.h"

namespace plicora::host {
namespace {

namespace fs = std::filesystem;
using testing::invoke;
using testing::smallPdf;

// Reads in binary so that the comparison is byte for byte. A file that cannot be opened yields an
// empty string, which then fails the caller's comparison.
std::string contentsOf(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Gives each test its own temporary folder, store, chosen paths and command table, so handles and
// permissions from one test do not reach another.
class DocumentCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so the pattern has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/plicora-documents-XXXXXX";
    folder_ = mkdtemp(pattern);
    // The commands work on the fixture's own store and paths: what a test adds to chosenPaths_
    // later counts for them, and what they keep can be found in store_.
    addDocumentCommands(commands_, {store_, workers_, chosenPaths_});
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path writeSource(const std::string& name, const std::string& contents) {
    fs::path path = folder_ / name;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before a command reads it.
    std::ofstream(path, std::ios::binary) << contents;
    return path;
  }

  fs::path folder_;
  DocumentStore store_;
  ChosenPaths chosenPaths_;
  CommandTable commands_;
  // Declared last and so destroyed first, while the table, the chosen paths and the store that its
  // work may use still exist.
  WorkerPool workers_;
};

TEST_F(DocumentCommandsTest, OpensImposesExportsAndReleases) {
  fs::path source = writeSource("three.pdf", smallPdf(3));
  Outcome opened = invoke(commands_, "open_document", {{"path", source}});
  ASSERT_TRUE(opened.succeeded) << opened.failure;
  EXPECT_EQ(opened.value["pages"], 3);
  EXPECT_EQ(opened.value["mixedSizes"], false);

  Outcome imposed =
      invoke(commands_, "impose",
             {{"source", opened.value["handle"]}, {"layout", "crop"}, {"options", 0}});
  ASSERT_TRUE(imposed.succeeded) << imposed.failure;
  std::int64_t output = imposed.value["handle"];
  // Imposing keeps its result under a new handle; the source stays open under the old one.
  EXPECT_NE(output, opened.value["handle"]);
  EXPECT_EQ(imposed.value["url"], "plicora://localhost/output/" + std::to_string(output) + ".pdf");
  // Stops the test here if nothing is kept, since the next lines dereference what find returns.
  ASSERT_TRUE(store_.find(output));
  EXPECT_EQ(imposed.value["size"], store_.find(output)->bytes->size());
  EXPECT_EQ(countPages(store_.find(output)->bytes), 3);

  fs::path target = folder_ / "three-cropped.pdf";
  // Stands in for the user's choice in the save dialog; without it the export is refused.
  chosenPaths_.add(target);
  Outcome exported = invoke(commands_, "export_output", {{"handle", output}, {"path", target}});
  ASSERT_TRUE(exported.succeeded) << exported.failure;
  EXPECT_EQ(exported.value, nullptr);
  EXPECT_EQ(contentsOf(target),
            std::string(store_.find(output)->bytes->begin(), store_.find(output)->bytes->end()));

  Outcome released = invoke(commands_, "release", {{"handle", output}});
  EXPECT_TRUE(released.succeeded);
  EXPECT_FALSE(store_.find(output));
  // No document was kept under 999, yet releasing it succeeds, so a caller need not know whether a
  // handle is still held.
  EXPECT_TRUE(invoke(commands_, "release", {{"handle", 999}}).succeeded);
}

TEST_F(DocumentCommandsTest, KeepsTheDuplexTestSheetAsAnOutput) {
  Outcome made =
      invoke(commands_, "duplex_test_sheet", {{"options", {{"paper", "a4"}, {"flipBacks", true}}}});
  ASSERT_TRUE(made.succeeded) << made.failure;
  std::int64_t sheet = made.value["handle"];
  EXPECT_EQ(made.value["url"], "plicora://localhost/output/" + std::to_string(sheet) + ".pdf");
  ASSERT_TRUE(store_.find(sheet));
  EXPECT_EQ(countPages(store_.find(sheet)->bytes), 2);
  // An unknown paper fails with the list of valid names, so adding a paper changes this text.
  Outcome unknown = invoke(commands_, "duplex_test_sheet", {{"options", {{"paper", "quarto"}}}});
  EXPECT_EQ(unknown.failure,
            R"(Unknown paper "quarto". Valid values: letter, legal, tabloid, a3, a4, a5, b5.)");
}

// The opened document is served to the preview's renderer, and planned face by face from the
// document as read: the engine's own plan, or its own failure.
TEST_F(DocumentCommandsTest, PlansTheFacesAskedForFromTheDocumentAsRead) {
  const std::string six = smallPdf(6);
  Outcome opened = invoke(commands_, "open_document", {{"path", writeSource("six.pdf", six)}});
  ASSERT_TRUE(opened.succeeded) << opened.failure;
  const std::int64_t handle = opened.value["handle"];
  EXPECT_EQ(opened.value["url"], "plicora://localhost/output/" + std::to_string(handle) + ".pdf");
  EXPECT_EQ(opened.value["size"], six.size());
  // The outer braces make an array with one element and the inner pairs make that element an
  // object, because a plan takes a list of steps.
  const Json steps = {{{"layout", "booklet"}, {"options", {{"paper", "letter"}}}}};
  Outcome plan = invoke(commands_, "plan", {{"source", handle}, {"steps", steps}, {"sheets", {9}}});
  ASSERT_TRUE(plan.succeeded) << plan.failure;
  KeptSource kept(testing::bytesOf(six));
  // The engine plans the same bytes directly, so the two answers have to agree in full, whatever
  // the layout works out to.
  EXPECT_EQ(plan.value, planFacesJson(kept, {{"steps", steps}, {"sheets", {9}}}));
  EXPECT_EQ(plan.value["sheets"], 4);
  // The plan has 4 sheets, so asking for sheet 9 answers with the last one, 4, and does not fail.
  EXPECT_EQ(plan.value["faces"][0]["sheet"], 4);
  const Json refusedSteps = {{{"layout", "nup"}, {"options", {{"cols", 0}}}}};
  Outcome refused = invoke(commands_, "plan", {{"source", handle}, {"steps", refusedSteps}});
  // The expected text comes from really imposing with the same bad options: planning and imposing
  // must refuse them in the same words.
  EXPECT_EQ(refused.failure, testing::failureOf([] {
              imposeWithJsonOptions("nup", testing::bytesOf(smallPdf(6)), R"({"cols":0})");
            }));
}

TEST_F(DocumentCommandsTest, TheDocumentAsReadIsFreedWhenTheHandleIsReleasedOrTheStoreGoes) {
  Outcome opened =
      invoke(commands_, "open_document", {{"path", writeSource("two.pdf", smallPdf(2))}});
  ASSERT_TRUE(opened.succeeded) << opened.failure;
  // A weak pointer watches the document without keeping it alive. A shared one held here would
  // itself prevent the release that the test waits for.
  std::weak_ptr<EngineSource> read = store_.find(opened.value["handle"])->engine;
  ASSERT_TRUE(invoke(commands_, "impose",
                     {{"source", opened.value["handle"]}, {"layout", "crop"}, {"options", 9}})
                  .succeeded);
  // Imposing leaves the document as read in place, ready for the next layout.
  EXPECT_FALSE(read.expired());
  // The page releases the document when another is opened.
  invoke(commands_, "release", {{"handle", opened.value["handle"]}});
  // Expired as soon as the release has been answered, so no finished job may still hold on to the
  // document.
  EXPECT_TRUE(read.expired());

  // The window closes: the program's store goes with every document in it.
  auto store = std::make_unique<DocumentStore>();
  std::int64_t kept = store->keep(testing::bytesOf(smallPdf(1)),
                                  std::make_unique<KeptSource>(testing::bytesOf(smallPdf(1))));
  std::weak_ptr<EngineSource> keptRead = store->find(kept)->engine;
  // Uses a store of its own because the fixture's store lives until after the test body, too late
  // to observe.
  store.reset();
  EXPECT_TRUE(keptRead.expired());
}

TEST_F(DocumentCommandsTest, ExportsOnlyToAPathChosenInTheSaveDialog) {
  Outcome opened =
      invoke(commands_, "open_document", {{"path", writeSource("one.pdf", smallPdf(1))}});
  ASSERT_TRUE(opened.succeeded) << opened.failure;
  chosenPaths_.add(folder_ / "chosen.pdf");
  // The path must match as written. "./chosen.pdf" leads to the chosen file and is refused all the
  // same, as is the form with a trailing slash.
  for (const fs::path& target : {folder_ / "other.pdf", folder_ / "./chosen.pdf",
                                 fs::path("/etc/cron.d/job"), folder_ / "chosen.pdf/"}) {
    Outcome refused =
        invoke(commands_, "export_output", {{"handle", opened.value["handle"]}, {"path", target}});
    EXPECT_FALSE(refused.succeeded) << target;
    EXPECT_EQ(refused.failure, "That path was not chosen in a dialog.") << target;
  }
  EXPECT_FALSE(fs::exists(folder_ / "other.pdf"));
  // The chosen path still works after four refusals, and an opened document can be exported as
  // well as an imposed one.
  EXPECT_TRUE(invoke(commands_, "export_output",
                     {{"handle", opened.value["handle"]}, {"path", folder_ / "chosen.pdf"}})
                  .succeeded);
  EXPECT_EQ(contentsOf(folder_ / "chosen.pdf"), smallPdf(1));
}

TEST_F(DocumentCommandsTest, WritesThePrintFileIntoThePrivateFolder) {
  fs::path source = writeSource("one.pdf", smallPdf(1));
  Outcome opened = invoke(commands_, "open_document", {{"path", source}});
  ASSERT_TRUE(opened.succeeded) << opened.failure;
  Outcome written = invoke(commands_, "write_print_file",
                           {{"handle", opened.value["handle"]}, {"name", "one-booklet.pdf"}});
  ASSERT_TRUE(written.succeeded) << written.failure;
  fs::path path = written.value.get<std::string>();
  EXPECT_EQ(path.filename(), "one-booklet.pdf");
  // The folder's name carries the effective user id, so each user has a separate one.
  EXPECT_EQ(path.parent_path().filename(), "plicora-" + std::to_string(geteuid()));
  EXPECT_EQ(contentsOf(path), smallPdf(1));
  // The print file lies outside the fixture's folder, so TearDown would leave it behind.
  fs::remove(path);

  // The name would climb out of the private folder; it is refused and not shortened to its last
  // part.
  Outcome refused = invoke(commands_, "write_print_file",
                           {{"handle", opened.value["handle"]}, {"name", "../escape.pdf"}});
  EXPECT_FALSE(refused.succeeded);
  EXPECT_EQ(refused.failure, "\"../escape.pdf\" is not a plain file name");
}

TEST_F(DocumentCommandsTest, FailuresCarryTheirReasonUnchanged) {
  fs::path notPdf = writeSource("notes.pdf", "just text");
  Outcome notOpened = invoke(commands_, "open_document", {{"path", notPdf}});
  EXPECT_FALSE(notOpened.succeeded);
  EXPECT_EQ(notOpened.failure, "notes.pdf is not a PDF file.");
  // This file has the PDF header, so it gets past the check that stopped notes.pdf and fails in
  // the parser, whose reason follows the file's name.
  Outcome damaged =
      invoke(commands_, "open_document", {{"path", writeSource("cut.pdf", "%PDF-1.7\n1 0 obj")}});
  EXPECT_EQ(damaged.failure,
            "cut.pdf is damaged: unable to find trailer dictionary while recovering damaged file.");

  Outcome opened =
      invoke(commands_, "open_document", {{"path", writeSource("a.pdf", smallPdf(2))}});
  Outcome rejected = invoke(
      commands_, "impose",
      {{"source", opened.value["handle"]}, {"layout", "booklet"}, {"options", Json::object()}});
  EXPECT_FALSE(rejected.succeeded);
  EXPECT_EQ(rejected.failure, testing::failureOf([] {
              imposeWithJsonOptions("booklet", testing::bytesOf(smallPdf(2)), "{}");
            }));

  // A file that cannot be read is reported with its full path, while the two failures above name
  // the file alone.
  fs::path missing = folder_ / "missing.pdf";
  Outcome unreadable = invoke(commands_, "open_document", {{"path", missing}});
  EXPECT_EQ(unreadable.failure, "can't read " + missing.string() + ": No such file or directory");

  Outcome unknown =
      invoke(commands_, "impose", {{"source", 99}, {"layout", "crop"}, {"options", 0}});
  EXPECT_EQ(unknown.failure, "no document is open under the handle 99");
}

// Argument types are checked before anything is looked up: handle 1 is not open and /tmp/a.pdf was
// not chosen, yet the failures speak of the name and the missing handle. Values are not converted
// either, so "1" and 1.5 are both refused as whole numbers.
TEST_F(DocumentCommandsTest, ArgumentErrorsNameTheCommandAndTheArgument) {
  testing::expectFailures(
      commands_,
      {
          {"open_document", Json::object(),
           R"(invalid args for command "open_document": "path" must be a string)"},
          {"impose",
           {{"source", "1"}},
           R"(invalid args for command "impose": "source" must be a whole number)"},
          {"release",
           {{"handle", 1.5}},
           R"(invalid args for command "release": "handle" must be a whole number)"},
          {"export_output",
           {{"path", "/tmp/a.pdf"}},
           R"(invalid args for command "export_output": "handle" must be a whole number)"},
          {"write_print_file",
           {{"handle", 1}, {"name", 7}},
           R"(invalid args for command "write_print_file": "name" must be a string)"},
      });
}

}  // namespace
}  // namespace plicora::host
