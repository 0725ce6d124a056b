// What the running instance does when the program is started again.
#pragma once

#include <string>
#include <vector>

#include "shell/page_events.h"

typedef struct _GtkWindow GtkWindow;

namespace plicora::host {

// Brings `mainWindow` forward and out of the minimised state, then sends its page
// `open-files` with the PDF paths of `arguments` (the later start's argument list, its program
// path first) when there are any. Relative paths stay as typed.
void on_second_instance(const std::vector<std::string>& arguments, GtkWindow* mainWindow,
                        const PageEvents& events);

}  // namespace plicora::host
