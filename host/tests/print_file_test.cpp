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
  PrintDialogResult dialogResult = PrintDialogResult::sent;
  bool opens = true;
  std::vector<std::string> calls;

  bool isReadableFile(const std::string&) override { return readable; }
  void findPrinters(std::function<void(bool)> answer) override {
    calls.push_back("find printers");
    answer(printers);
  }
  void showPrintDialog(const std::string& path,
                       std::function<void(PrintDialogResult)> answer) override {
    calls.push_back("print dialog " + path);
    answer(dialogResult);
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
  PrintDialogResult dialogResult;
  bool opens;
  std::vector<std::string> calls;
  bool fails;
};

TEST(PrintFileTest, ChoosesBetweenPrintDialogAndPdfApplication) {
  using enum PrintDialogResult;
  const PrintCase cases[] = {
      {"printed", true, true, sent, true, {"find printers", "print dialog /t/a.pdf"}, false},
      {"cancelled", true, true, cancelled, true, {"find printers", "print dialog /t/a.pdf"}, false},
      {"job not sent, opened",
       true,
       true,
       notSent,
       true,
       {"find printers", "print dialog /t/a.pdf", "open /t/a.pdf"},
       false},
      {"job not sent, nothing opens",
       true,
       true,
       notSent,
       false,
       {"find printers", "print dialog /t/a.pdf", "open /t/a.pdf"},
       true},
      {"no printers, opened", true, false, sent, true, {"find printers", "open /t/a.pdf"}, false},
      {"no printers, nothing opens",
       true,
       false,
       sent,
       false,
       {"find printers", "open /t/a.pdf"},
       true},
      {"missing file", false, true, sent, true, {}, true},
  };
  for (const PrintCase& c : cases) {
    FakePrintPlatform platform;
    platform.readable = c.readable;
    platform.printers = c.printers;
    platform.dialogResult = c.dialogResult;
    platform.opens = c.opens;
    int answers = 0;
    std::optional<std::string> failure;
    printFile(platform, "/t/a.pdf", [&](std::optional<std::string> result) {
      ++answers;
      failure = result;
    });
    EXPECT_EQ(answers, 1) << c.what;
    EXPECT_EQ(platform.calls, c.calls) << c.what;
    EXPECT_EQ(failure.has_value(), c.fails) << c.what;
    if (c.fails) {
      EXPECT_EQ(*failure, "no application is registered to print or open PDF files") << c.what;
    }
  }
}

}  // namespace
}  // namespace plicora::host
