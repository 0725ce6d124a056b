// The entry point of `plicora`, the desktop program.
#include <cstdio>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/command_line.h"
#include "serve/serve_main.h"

int main(int argc, char** argv) {
  // ---- `--help` and `--version` print their text, without a window or a display. ----
  if (const auto text =
          plicora::host::textOnlyAnswer(std::vector<std::string>(argv, argv + argc))) {
    std::fputs(text->c_str(), stdout);
    return 0;
  }
  // ---- `plicora --serve` (the page for a plain browser) is chosen here. ----
  if (plicora::host::wantsServe(argc, argv)) {
    return plicora::host::runServe(argc, argv);
  }
  return plicora::host::runApplication(argc, argv);
}
