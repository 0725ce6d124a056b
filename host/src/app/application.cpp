#include "app/application.h"

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <csignal>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/command_sets.h"
#include "app/identity.h"
#include "app/launch_arguments.h"
#include "app/second_instance.h"
#include "bridge/command_table.h"
#include "shell/main_window.h"
#include "shell/window_state_file.h"

namespace plicora::host {

namespace {

// Everything the running instance keeps for its whole life.
struct Program {
  std::vector<std::string> launchArguments;
  CommandTable commands;
  std::unique_ptr<WindowStateFile> windowStates;
};

// Runs in the first instance only, before its window opens.
void onStartup(GApplication*, gpointer data) {
  auto& program = *static_cast<Program*>(data);
  program.windowStates = std::make_unique<WindowStateFile>();
  registerCommandSets(program.commands, program.launchArguments);
}

// The first instance opens its window; a later start's arguments arrive here as a remote
// command line and its process ends with status 0.
int onCommandLine(GApplication* app, GApplicationCommandLine* line, gpointer data) {
  auto& program = *static_cast<Program*>(data);
  if (g_application_command_line_get_is_remote(line)) {
    int argc = 0;
    g_auto(GStrv) argv = g_application_command_line_get_arguments(line, &argc);
    on_second_instance(argumentTexts(argc, argv), mainWindow());
    return 0;
  }
  if (mainWindow() == nullptr) {
    openMainWindow(GTK_APPLICATION(app), program.commands, *program.windowStates);
  }
  return 0;
}

// Asked to stop (a session ending, Ctrl+C in a terminal): quit like a closed window, so that
// the window state is saved.
gboolean onStopSignal(gpointer app) {
  g_application_quit(G_APPLICATION(app));
  return G_SOURCE_CONTINUE;
}

void onShutdown(GApplication*, gpointer data) {
  auto& program = *static_cast<Program*>(data);
  if (!program.windowStates) {
    return;
  }
  if (GtkWindow* window = mainWindow()) {
    recordWindowState(window, kMainWindowLabel, *program.windowStates);
    // Closing the page's view now lets its web process end with the program.
    gtk_widget_destroy(GTK_WIDGET(window));
  }
  program.windowStates->save();
}

// Without a display this start can still hand its arguments to a running instance; only when
// there is none does it fail.
int handOverWithoutDisplay(int argc, char** argv) {
  g_autoptr(GApplication) launcher = g_application_new(
      kIdentifier,
      GApplicationFlags(G_APPLICATION_HANDLES_COMMAND_LINE | G_APPLICATION_IS_LAUNCHER));
  if (g_application_register(launcher, nullptr, nullptr) && g_application_get_is_remote(launcher)) {
    return g_application_run(launcher, argc, argv);
  }
  std::fprintf(stderr, "plicora: error while running the application: cannot open the display\n");
  return 1;
}

}  // namespace

int runApplication(int argc, char** argv) {
  g_set_prgname("plicora");
  g_set_application_name(kProductName);
  if (!gtk_init_check(&argc, &argv)) {
    return handOverWithoutDisplay(argc, argv);
  }
  Program program{argumentTexts(argc, argv), {}, nullptr};
  g_autoptr(GtkApplication) app =
      gtk_application_new(kIdentifier, G_APPLICATION_HANDLES_COMMAND_LINE);
  g_signal_connect(app, "startup", G_CALLBACK(onStartup), &program);
  g_signal_connect(app, "command-line", G_CALLBACK(onCommandLine), &program);
  g_signal_connect(app, "shutdown", G_CALLBACK(onShutdown), &program);
  g_unix_signal_add(SIGTERM, onStopSignal, app);
  g_unix_signal_add(SIGINT, onStopSignal, app);
  return g_application_run(G_APPLICATION(app), argc, argv);
}

}  // namespace plicora::host
