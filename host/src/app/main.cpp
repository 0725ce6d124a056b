// The entry point of `plicora`, the desktop program.
#include "app/application.h"
#include "serve/serve_main.h"

int main(int argc, char** argv) {
  // ---- `plicora --serve` (the page for a plain browser) is chosen here. ----
  if (plicora::host::wantsServe(argc, argv)) {
    return plicora::host::runServe(argc, argv);
  }
  return plicora::host::runApplication(argc, argv);
}
