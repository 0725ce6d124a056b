/*
 * Drives printFile and the print_file command against a fake desktop and checks which way a PDF
 * goes: to the print dialog or to the application that opens PDFs. The fake answers each callback
 * before the call that took it returns, so no main loop and no real printer is needed. The first
 * test calls printFile itself and compares the order of platform calls, the route and the failure
 * text. The second goes through the command table and compares the word the page gets back.
 */
#include "desktop/printing.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/desktop_commands.h"
#include "desktop/desktop_dialogs.h"
#include "desktop/desktop_session_services.h"
#include "documents/print_folder.h"
#include "service_test_support.h"

namespace plicora::host {
namespace {

// A desktop whose answers the test sets, recording what the program asked of it.
class FakePrintPlatform : public PrintPlatform {
 public:
  // The flags start as a desktop where everything works, so a test sets only what its case is
  // about; the command test leaves readable and opens alone.
  bool readable = true;
  bool printers = true;
  PrintDialogOutcome dialogOutcome;
  bool opens = true;
  std::vector<std::string> calls;

  // Leaves no entry in calls, so the expected lists show only the search for printers, the dialog
  // and the opening.
  bool isReadableFile(const std::string&) override { return readable; }
  void findPrinters(std::function<void(bool)> answer) override {
    calls.push_back("find printers");
    answer(printers);
  }
  void showPrintDialog(const std::string& path,
                       std::function<void(PrintDialogOutcome)> answer) override {
    calls.push_back("print dialog " + path);
    answer(dialogOutcome);
  }
  bool openWithDefaultApplication(const std::string& path) override {
    calls.push_back("open " + path);
    return opens;
  }
};

struct PrintCase {
  const char* what;
  bool readable;
  bool printers;
  PrintDialogOutcome dialogOutcome;
  bool opens;
  std::vector<std::string> calls;
  PrintRoute route;
  const char* failure;  // none when the print completes
};

TEST(PrintFileTest, ChoosesBetweenPrintDialogAndPdfApplication) {
  using enum PrintDialogResult;
  // The lists are compared whole, so a step repeated, left out or taken in another order fails the
  // case.
  const std::vector<std::string> dialog = {"find printers", "print dialog /t/a.pdf"};
  const std::vector<std::string> dialogThenOpen = {"find printers", "print dialog /t/a.pdf",
                                                   "open /t/a.pdf"};
  const std::vector<std::string> open = {"find printers", "open /t/a.pdf"};
  const char* noApplication = "no application is registered to print or open PDF files";
  using enum PrintRoute;
  // A cancelled dialog counts as completed, and a failed job keeps the print system's message
  // without opening the file. Only notSent goes on from the dialog to the application. Without
  // printers the dialog outcome is never used, which is why those rows can say sent.
  const PrintCase cases[] = {
      {"printed", true, true, {sent, ""}, true, dialog, printDialog, nullptr},
      {"cancelled", true, true, {cancelled, ""}, true, dialog, printDialog, nullptr},
      {"job refused by the print system",
       true,
       true,
       {failed, "Destination \"sheet\" is not accepting jobs."},
       true,
       dialog,
       printDialog,
       "Destination \"sheet\" is not accepting jobs."},
      {"job not sent, opened",
       true,
       true,
       {notSent, ""},
       true,
       dialogThenOpen,
       pdfApplication,
       nullptr},
      {"job not sent, nothing opens",
       true,
       true,
       {notSent, ""},
       false,
       dialogThenOpen,
       pdfApplication,
       noApplication},
      {"no printers, opened", true, false, {sent, ""}, true, open, pdfApplication, nullptr},
      {"no printers, nothing opens",
       true,
       false,
       {sent, ""},
       false,
       open,
       pdfApplication,
       noApplication},
      {"missing file", false, true, {sent, ""}, true, {}, printDialog, noApplication},
  };
  for (const PrintCase& c : cases) {
    FakePrintPlatform platform;
    platform.readable = c.readable;
    platform.printers = c.printers;
    platform.dialogOutcome = c.dialogOutcome;
    platform.opens = c.opens;
    // Counted because a callback run twice would leave the same end behind and otherwise go
    // unnoticed.
    int answers = 0;
    PrintEnd end;
    printFile(platform, "/t/a.pdf", [&](PrintEnd result) {
      ++answers;
      end = std::move(result);
    });
    EXPECT_EQ(answers, 1) << c.what;
    EXPECT_EQ(platform.calls, c.calls) << c.what;
    EXPECT_EQ(end.route, c.route) << c.what;
    EXPECT_EQ(end.failure,
              c.failure == nullptr ? std::nullopt : std::optional<std::string>(c.failure))
        << c.what;
  }
}

// What print_file answers the page, which words its status after it.
TEST(PrintFileCommandTest, AnswersTheWayTheFileWent) {
  struct Case {
    const char* what;
    bool printers;
    PrintDialogResult dialogResult;
    const char* answer;
  };
  const Case cases[] = {
      {"sent to a printer", true, PrintDialogResult::sent, "print_dialog"},
      {"dialog cancelled", true, PrintDialogResult::cancelled, "print_dialog"},
      {"printer takes no PDF", true, PrintDialogResult::notSent, "pdf_application"},
      {"no print queue", false, PrintDialogResult::sent, "pdf_application"},
  };
  // No file has to exist at this path for the fake, which reports every path as readable.
  const std::string path = printFolderPath(g_get_tmp_dir()) + "/a-booklet.pdf";
  for (const Case& c : cases) {
    FakePrintPlatform printing;
    printing.printers = c.printers;
    printing.dialogOutcome = {c.dialogResult, ""};
    // Declared before the command table, so these objects outlive the commands that were given
    // them.
    DesktopDialogs dialogs;
    DesktopSessionServices session;
    ChosenPaths chosenPaths;
    CommandTable commands;
    addDesktopCommands(commands, {dialogs, printing, session, chosenPaths});
    Outcome printed = testing::invoke(commands, "print_file", {{"path", path}});
    // Cancelling is a success for the page as well: it gets print_dialog, as after a job that was
    // sent.
    EXPECT_TRUE(printed.succeeded) << c.what << ": " << printed.failure;
    EXPECT_EQ(printed.value, c.answer) << c.what;
  }
}

}  // namespace
}  // namespace plicora::host
