// The entry point of `plicora`, the desktop program.
#include "app/application.h"

int main(int argc, char** argv) {
  // ---- `plicora --serve` (the page for a plain browser) is chosen here. ----
  return plicora::host::runApplication(argc, argv);
}
