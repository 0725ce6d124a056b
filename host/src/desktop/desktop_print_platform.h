// Printing through GTK's print dialog and opening through GIO's default PDF application.
#pragma once

#include "desktop/printing.h"

namespace plicora::host {

class DesktopPrintPlatform : public PrintPlatform {
 public:
  bool isReadableFile(const std::string& path) override;
  void findPrinters(std::function<void(bool canPrint)> answer) override;
  void showPrintDialog(const std::string& path,
                       std::function<void(PrintDialogOutcome)> answer) override;
  bool openWithDefaultApplication(const std::string& path) override;
};

}  // namespace plicora::host
