/*
 * Follows one print request through its possible endings on a fake desktop. printFile checks that
 * the file is readable, looks for printers, and shows the print dialog if there are any. With no
 * printers, or when the dialog could not send the job, it opens the file in the default
 * application instead. The fake logs the requests in order, and each case compares that log and
 * the final answer.
 */
#include "desktop/printing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace plicora::host {
namespace {

// A desktop whose answers the test sets, recording what the program asked of it.
class FakePrintPlatform : public PrintPlatform {
 public:
  bool readable = true;
  bool printers = true;
  PrintDialogOutcome dialogOutcome;
  bool opens = true;
  // The readability check is not logged, so a missing file is expected to leave this list empty.
  std::vector<std::string> calls;

  bool isReadableFile(const std::string&) override { return readable; }
  // Answers before it returns, as the dialog below does, so printFile has finished by the time a
  // test looks at the results.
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
  const char* failure;  // none when the print completes
};

// Only notSent leads on to the default application. A refused job ends with the print system's own
// text, and a cancelled dialog counts as completed, with no failure.
TEST(PrintFileTest, ChoosesBetweenPrintDialogAndPdfApplication) {
  using enum PrintDialogResult;
  const std::vector<std::string> dialog = {"find printers", "print dialog /t/a.pdf"};
  const std::vector<std::string> dialogThenOpen = {"find printers", "print dialog /t/a.pdf",
                                                   "open /t/a.pdf"};
  const std::vector<std::string> open = {"find printers", "open /t/a.pdf"};
  const char* noApplication = "no application is registered to print or open PDF files";
  // In the rows without printers and with a missing file the dialog is never reached, so the
  // outcome given there has no effect.
  const PrintCase cases[] = {
      {"printed", true, true, {sent, ""}, true, dialog, nullptr},
      {"cancelled", true, true, {cancelled, ""}, true, dialog, nullptr},
      {"job refused by the print system",
       true,
       true,
       {failed, "Destination \"sheet\" is not accepting jobs."},
       true,
       dialog,
       "Destination \"sheet\" is not accepting jobs."},
      {"job not sent, opened", true, true, {notSent, ""}, true, dialogThenOpen, nullptr},
      {"job not sent, nothing opens",
       true,
       true,
       {notSent, ""},
       false,
       dialogThenOpen,
       noApplication},
      {"no printers, opened", true, false, {sent, ""}, true, open, nullptr},
      {"no printers, nothing opens", true, false, {sent, ""}, false, open, noApplication},
      {"missing file", false, true, {sent, ""}, true, {}, noApplication},
  };
  for (const PrintCase& c : cases) {
    // A new platform for each case, so the log starts empty.
    FakePrintPlatform platform;
    platform.readable = c.readable;
    platform.printers = c.printers;
    platform.dialogOutcome = c.dialogOutcome;
    platform.opens = c.opens;
    // Counted because an empty failure also means success: a callback that never ran would
    // otherwise look like a completed print. A second answer is caught as well.
    int answers = 0;
    std::optional<std::string> failure;
    printFile(platform, "/t/a.pdf", [&](std::optional<std::string> result) {
      ++answers;
      failure = result;
    });
    EXPECT_EQ(answers, 1) << c.what;
    EXPECT_EQ(platform.calls, c.calls) << c.what;
    // The null pointer is turned into an empty optional first, since a std::string may not be
    // built from null.
    EXPECT_EQ(failure, c.failure == nullptr ? std::nullopt : std::optional<std::string>(c.failure))
        << c.what;
  }
}

}  // namespace
}  // namespace plicora::host
