/*
 * Runs the desktop commands by name through a command table and checks the value or the failure
 * text that comes back. The fixture registers the commands over the desktop's real services, while
 * the save dialog test registers them over dialogs that answer at once. A path answered by the
 * save dialog ends up in the ChosenPaths object that was handed over at registration. Printing
 * goes by another rule, under which the file must lie directly in the print folder. The address
 * rule is tested twice, first as a plain function and then through the command that applies it.
 */
#include "desktop/desktop_commands.h"

#include <gtest/gtest.h>

#include "desktop/desktop_dialogs.h"
#include "desktop/desktop_print_platform.h"
#include "desktop/desktop_session_services.h"
#include "desktop/url_opening.h"
#include "documents/print_folder.h"
#include "service_test_support.h"

namespace plicora::host {
namespace {

using testing::invoke;

// The commands with the desktop's real services, as far as a test machine has them.
class DesktopCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    addDesktopCommands(commands_, {dialogs_, printing_, session_, chosenPaths_});
  }
  DesktopDialogs dialogs_;
  DesktopPrintPlatform printing_;
  DesktopSessionServices session_;
  ChosenPaths chosenPaths_;
  // Declared last and so destroyed first, before the services and the chosen paths its commands
  // were registered with.
  CommandTable commands_;
};

// Dialogs that answer at once: the save dialog with `savedPath`.
class AnsweringDialogs : public Dialogs {
 public:
  // Read at each call of the save dialog, so a test can change the answer after the commands are
  // registered. Left empty, it stands for a cancelled dialog.
  std::optional<std::string> savedPath;

  void showOpenDialog(PathAnswer answer) override { answer(std::nullopt); }
  void showSaveDialog(const std::string&, PathAnswer answer) override { answer(savedPath); }
  void showQuestion(const Question&, std::function<void(bool)> answer) override { answer(true); }
};

TEST_F(DesktopCommandsTest, PrintingAMissingFileFailsWithTheProgramsText) {
  // The path must lie directly in the print folder. Anywhere else the command would refuse it as
  // not chosen, and the missing file would never be noticed.
  const std::string missing = printFolderPath(g_get_tmp_dir()) + "/no-such-booklet.pdf";
  Outcome printed = invoke(commands_, "print_file", {{"path", missing}});
  EXPECT_FALSE(printed.succeeded);
  EXPECT_EQ(printed.failure, "no application is registered to print or open PDF files");
}

TEST_F(DesktopCommandsTest, PrintsOnlyFilesOfThePrintFolder) {
  const std::string folder = printFolderPath(g_get_tmp_dir());
  // The second and third paths begin with the print folder's own text, so comparing prefixes would
  // let them through. One climbs out again with "..", the other goes down into a subfolder.
  for (const std::string& path : {std::string("/etc/passwd"), folder + "/../secret.pdf",
                                  folder + "/sub/a.pdf", std::string("a-booklet.pdf")}) {
    Outcome printed = invoke(commands_, "print_file", {{"path", path}});
    EXPECT_FALSE(printed.succeeded) << path;
    // The text matters as much as the failure: a missing file fails too, but with another message,
    // so this shows that the path itself was refused.
    EXPECT_EQ(printed.failure, "That path was not chosen in a dialog.") << path;
  }
}

// Stands outside the fixture because the dialogs have to be replaced before the commands are
// registered.
TEST(SaveDialogTest, ItsAnswerIsRecordedAsAChosenPath) {
  AnsweringDialogs dialogs;
  DesktopPrintPlatform printing;
  DesktopSessionServices session;
  ChosenPaths chosenPaths;
  CommandTable commands;
  addDesktopCommands(commands, {dialogs, printing, session, chosenPaths});

  Outcome cancelled = invoke(commands, "save_dialog", {{"defaultName", "a-booklet.pdf"}});
  EXPECT_EQ(cancelled.value, nullptr);
  dialogs.savedPath = "/home/someone/a-booklet.pdf";
  // Setting the answer records nothing yet. The path counts as chosen only after the command has
  // run and the dialog has answered with it.
  EXPECT_FALSE(chosenPaths.contains(*dialogs.savedPath));
  Outcome saved = invoke(commands, "save_dialog", {{"defaultName", "a-booklet.pdf"}});
  EXPECT_EQ(saved.value, *dialogs.savedPath);
  EXPECT_TRUE(chosenPaths.contains(*dialogs.savedPath));
}

// A row holds a command, its arguments and the value expected, where nullptr is JSON null. An
// empty path for a recent document is no error, and "quit" completes like the others.
TEST_F(DesktopCommandsTest, QuietCommandsCompleteWithoutADesktop) {
  testing::expectAnswers(
      commands_, {
                     {"notification_permission", Json::object(), "granted"},
                     {"notify",
                      {{"title", "Booklet exported"}, {"body", "a-booklet.pdf is ready to print."}},
                      nullptr},
                     {"set_progress", {{"state", "indeterminate"}}, nullptr},
                     {"set_progress", {{"state", "none"}}, nullptr},
                     {"add_recent_document", {{"path", ""}}, nullptr},
                     {"quit", Json::object(), nullptr},
                 });
}

// A missing argument and one of the wrong type give the same text: {} and {"path": 3} both end in
// "path" must be a string. Arguments that are right are passed over, so "notify" with a title
// names "body".
TEST_F(DesktopCommandsTest, ArgumentErrorsNameTheCommandAndTheArgument) {
  testing::expectFailures(
      commands_,
      {
          {"print_file", Json::object(),
           R"(invalid args for command "print_file": "path" must be a string)"},
          {"add_recent_document",
           {{"path", 3}},
           R"(invalid args for command "add_recent_document": "path" must be a string)"},
          {"set_progress", Json::object(),
           R"(invalid args for command "set_progress": "state" must be a string)"},
          {"notify",
           {{"title", "t"}},
           R"(invalid args for command "notify": "body" must be a string)"},
          {"save_dialog",
           {{"defaultName", nullptr}},
           R"(invalid args for command "save_dialog": "defaultName" must be a string)"},
          {"message_dialog",
           {{"message", "m"}, {"title", "t"}, {"kind", "info"}, {"okLabel", "OK"}},
           R"(invalid args for command "message_dialog": "cancelLabel" must be a string)"},
          {"open_url",
           {{"url", false}},
           R"(invalid args for command "open_url": "url" must be a string)"},
      });
}

TEST(UrlOpeningTest, OnlyWebMailAndTelephoneAddressesMayBeOpened) {
  struct Case {
    const char* url;
    bool openable;
  };
  // The scheme is compared without regard to case, as the capital HTTPS row shows. A plain file
  // path and an empty text have no scheme and are refused.
  const Case cases[] = {
      {"https://plicora.app/download", true},
      {"http://example.org/", true},
      {"HTTPS://EXAMPLE.ORG/", true},
      {"mailto:someone@example.org", true},
      {"tel:+15551234567", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"smb://server/share", false},
      {"/usr/bin/xterm", false},
      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isOpenableUrl(c.url), c.openable) << c.url;
  }
}

TEST_F(DesktopCommandsTest, OpeningAnotherKindOfAddressIsRefused) {
  Outcome opened = invoke(commands_, "open_url", {{"url", "file:///etc/passwd"}});
  EXPECT_FALSE(opened.succeeded);
  EXPECT_EQ(opened.failure, "only http, https, mailto and tel addresses can be opened");
}

}  // namespace
}  // namespace plicora::host
