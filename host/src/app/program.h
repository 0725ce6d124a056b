// The running desktop program: the one object that owns its parts and hands each what it needs.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/worker_pool.h"
#include "bridge/command_table.h"
#include "desktop/desktop_dialogs.h"
#include "desktop/desktop_print_platform.h"
#include "desktop/desktop_session_services.h"
#include "documents/chosen_paths.h"
#include "documents/document_store.h"
#include "shell/main_window.h"
#include "shell/window_state_file.h"
#include "update/update_commands.h"

typedef struct _GtkApplication GtkApplication;

namespace plicora::host {

class Program {
 public:
  // Reads the window states and the update settings, joins every command set to the command
  // table and, in the background, removes print files of earlier runs that are over a day old.
  // `launchArguments` is the program's own argument list, its path first, as valid UTF-8 texts.
  // `app` must outlive the program.
  Program(GtkApplication* app, std::vector<std::string> launchArguments);
  // Stops the workers (work not yet started is dropped, running work is waited for), records
  // and closes the main window, then saves the window states.
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Opens the main window unless it is open already.
  void openMainWindow();
  // The program was started again with `arguments`: the window comes forward and the page
  // receives their PDF paths.
  void startedAgain(const std::vector<std::string>& arguments);

  // The main window; nullptr before it opens and once it has closed.
  const MainWindow* mainWindow() const;

 private:
  GtkApplication* app_;
  const std::vector<std::string> launchArguments_;
  WindowStateFile windowStates_;
  DocumentStore documents_;
  ChosenPaths chosenPaths_;
  DesktopDialogs dialogs_;
  DesktopPrintPlatform printing_;
  DesktopSessionServices session_;
  ConfiguredUpdates updates_;
  CommandTable commands_;
  std::unique_ptr<MainWindow> window_;
  // Last: the workers stop first, while everything their work uses is still there.
  WorkerPool workers_;
};

}  // namespace plicora::host
