/*
 * Takes a file through a readability check, the printer search and the print dialog, falling back
 * to the default PDF application. Each outcome ends in one call of `done`, directly or through
 * openInstead.
 */
#include "desktop/printing.h"

#include <utility>

namespace plicora::host {

namespace {

void openInstead(PrintPlatform& platform, const std::string& path, const PrintCompletion& done) {
  if (platform.openWithDefaultApplication(path)) {
    done({PrintRoute::pdfApplication, std::nullopt});
  } else {
    done({PrintRoute::pdfApplication, kNoPrintApplication});
  }
}

}  // namespace

void printFile(PrintPlatform& platform, const std::string& path, PrintCompletion done) {
  if (!platform.isReadableFile(path)) {
    done({PrintRoute::printDialog, kNoPrintApplication});
    return;
  }
  // The callbacks may run after this function has returned, so they own copies of `path` and
  // `done`. `platform` is held by reference and must live until the last answer.
  platform.findPrinters([&platform, path, done = std::move(done)](bool canPrint) {
    if (!canPrint) {
      openInstead(platform, path, done);
      return;
    }
    platform.showPrintDialog(path, [&platform, path, done](const PrintDialogOutcome& outcome) {
      switch (outcome.result) {
        case PrintDialogResult::notSent:
          openInstead(platform, path, done);
          return;
        case PrintDialogResult::failed:
          done({PrintRoute::printDialog, outcome.reason});
          return;
        case PrintDialogResult::sent:
        case PrintDialogResult::cancelled:
          done({PrintRoute::printDialog, std::nullopt});
          return;
      }
    });
  });
}

}  // namespace plicora::host
