#include "app/application.h"

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/program.h"
#include "base/identity.h"
#include "shell/launch_arguments.h"

namespace plicora::host {

namespace {

// The first instance's program exists from start-up, before its window opens, to shut-down.
struct Instance {
  std::vector<std::string> launchArguments;
  std::unique_ptr<Program> program;
};

void onStartup(GApplication* app, gpointer data) {
  auto& instance = *static_cast<Instance*>(data);
  instance.program = std::make_unique<Program>(GTK_APPLICATION(app), instance.launchArguments);
}

// The first instance opens its window; a later start's arguments arrive here as a remote
// command line and its process ends with status 0.
int onCommandLine(GApplication*, GApplicationCommandLine* line, gpointer data) {
  Program& program = *static_cast<Instance*>(data)->program;
  if (g_application_command_line_get_is_remote(line)) {
    int argc = 0;
    g_auto(GStrv) argv = g_application_command_line_get_arguments(line, &argc);
    program.startedAgain(argumentTexts(argc, argv));
    return 0;
  }
  program.openMainWindow();
  return 0;
}

// Asked to stop (a session ending, Ctrl+C in a terminal): quit like a closed window, so that
// the window state is saved.
gboolean onStopSignal(gpointer app) {
  g_application_quit(G_APPLICATION(app));
  return G_SOURCE_CONTINUE;
}

void onShutdown(GApplication*, gpointer data) {
  static_cast<Instance*>(data)->program.reset();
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
  std::fprintf(stderr,
               "plicora: no display found. To use Plicora in a web browser instead, run: "
               "plicora --serve\n");
  return 1;
}

}  // namespace

int runApplication(int argc, char** argv) {
  g_set_prgname("plicora");
  g_set_application_name(kProductName);
  if (!gtk_init_check(&argc, &argv)) {
    return handOverWithoutDisplay(argc, argv);
  }
  Instance instance{argumentTexts(argc, argv), nullptr};
  g_autoptr(GtkApplication) app =
      gtk_application_new(kIdentifier, G_APPLICATION_HANDLES_COMMAND_LINE);
  g_signal_connect(app, "startup", G_CALLBACK(onStartup), &instance);
  g_signal_connect(app, "command-line", G_CALLBACK(onCommandLine), &instance);
  g_signal_connect(app, "shutdown", G_CALLBACK(onShutdown), &instance);
  g_unix_signal_add(SIGTERM, onStopSignal, app);
  g_unix_signal_add(SIGINT, onStopSignal, app);
  return g_application_run(G_APPLICATION(app), argc, argv);
}

}  // namespace plicora::host
