/*
 * Joins the command sets to one table over shared stores, opens the window on that table, and
 * passes later starts on to the window while it is open.
 */
#include "app/program.h"

#include <glib.h>

#include <utility>

#include "app/second_instance.h"
#include "desktop/desktop_commands.h"
#include "documents/document_commands.h"
#include "documents/print_folder.h"
#include "shell/shell_commands.h"

namespace plicora::host {

Program::Program(GtkApplication* app, std::vector<std::string> launchArguments)
    : app_(app),
      launchArguments_(std::move(launchArguments)),
      updates_(updatesFromBuildSettings()) {
  addShellCommands(commands_, launchArguments_);
  addDocumentCommands(commands_, {documents_, workers_, chosenPaths_});
  addDesktopCommands(commands_, {dialogs_, printing_, session_, chosenPaths_});
  addUpdateCommands(commands_, updates_, workers_);
  // The folder name is copied into the task, which therefore uses nothing of this object.
  workers_.post([temporaryRoot = std::string(g_get_tmp_dir())] {
    removeStalePrintFiles(temporaryRoot, kPrintFileLifetime);
  });
}

Program::~Program() {
  // Running work may still use the members, so it must end before they go; the window closes
  // before the save so that its last state is included.
  workers_.stop();
  window_.reset();
  windowStates_.save();
}

void Program::openMainWindow() {
  // A closed window can leave window_ set, so the test goes through mainWindow() and a new window
  // then replaces the old object.
  if (mainWindow() != nullptr) {
    return;
  }
  window_ = std::make_unique<MainWindow>(app_, commands_, windowStates_,
                                         [this](std::int64_t handle) -> SharedBytes {
                                           auto output = documents_.find(handle);
                                           // An unknown handle gives null bytes.
                                           return output ? output->bytes : nullptr;
                                         });
}

void Program::startedAgain(const std::vector<std::string>& arguments) {
  const MainWindow* window = mainWindow();
  if (window != nullptr) {
    on_second_instance(arguments, window->window(), window->events());
  }
}

const MainWindow* Program::mainWindow() const {
  return window_ && window_->window() != nullptr ? window_.get() : nullptr;
}

}  // namespace plicora::host
