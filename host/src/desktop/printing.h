// Printing a finished PDF: the print dialog when the system can print, else the PDF application.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace plicora::host {

inline constexpr const char* kNoPrintApplication =
    "no application is registered to print or open PDF files";

// How the print dialog ended: the job sent, the dialog cancelled, a job the chosen printer cannot
// take as it is, or a job the print system refused or lost (with its reason).
enum class PrintDialogResult { sent, cancelled, notSent, failed };

struct PrintDialogOutcome {
  PrintDialogResult result = PrintDialogResult::sent;
  std::string reason;
};

// What the desktop offers for printing. The real one is GTK's print dialog and GIO's default
// application; tests use fakes.
class PrintPlatform {
 public:
  virtual ~PrintPlatform() = default;
  virtual bool isReadableFile(const std::string& path) = 0;
  // Answers whether a print dialog can be shown and at least one printer exists.
  virtual void findPrinters(std::function<void(bool canPrint)> answer) = 0;
  virtual void showPrintDialog(const std::string& path,
                               std::function<void(PrintDialogOutcome)> answer) = 0;
  virtual bool openWithDefaultApplication(const std::string& path) = 0;
};

// Where a printed file went: to the print dialog (sent there, or cancelled by the user), or to the
// default PDF application, where the user prints it.
enum class PrintRoute { printDialog, pdfApplication };

// How a print ended: the way the file went, or the failure text the page shows.
struct PrintEnd {
  PrintRoute route = PrintRoute::printDialog;
  std::optional<std::string> failure;
};

using PrintCompletion = std::function<void(PrintEnd)>;

// A readable file goes to the print dialog when there is a printer; a job that could not be sent,
// or a system without printing, opens the file in the default PDF application instead, where the
// user can still print it. A cancelled dialog is the user's choice and completes without failure;
// a job that the print system refused or lost fails with the print system's reason.
void printFile(PrintPlatform& platform, const std::string& path, PrintCompletion done);

}  // namespace plicora::host
