#include "desktop/printing.h"

#include <utility>

namespace plicora::host {

namespace {

void openInstead(PrintPlatform& platform, const std::string& path, const PrintCompletion& done) {
  if (platform.openWithDefaultApplication(path)) {
    done(std::nullopt);
  } else {
    done(kNoPrintApplication);
  }
}

}  // namespace

void printFile(PrintPlatform& platform, const std::string& path, PrintCompletion done) {
  if (!platform.isReadableFile(path)) {
    done(kNoPrintApplication);
    return;
  }
  platform.findPrinters([&platform, path, done = std::move(done)](bool canPrint) {
    if (!canPrint) {
      openInstead(platform, path, done);
      return;
    }
    platform.showPrintDialog(path, [&platform, path, done](PrintDialogResult result) {
      if (result == PrintDialogResult::notSent) {
        openInstead(platform, path, done);
      } else {
        done(std::nullopt);
      }
    });
  });
}

}  // namespace plicora::host
