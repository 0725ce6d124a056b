/*
 * Runs the local server inside a GLib main loop until a signal ends it, and turns failures into
 * exit statuses. Both entry points parse the command line afresh, so neither depends on the other
 * having run.
 */
#include "serve/serve_main.h"

#include <glib-unix.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "serve/local_server.h"
#include "serve/serve_arguments.h"

namespace plicora::host {

namespace {

ServeArguments argumentsOf(int argc, char** argv) {
  return readServeArguments(std::vector<std::string>(argv, argv + argc));
}

// GLib calls this from the main loop rather than from the raw signal handler, so it may use
// ordinary functions.
gboolean stopServing(gpointer loop) {
  g_main_loop_quit(static_cast<GMainLoop*>(loop));
  return G_SOURCE_REMOVE;
}

}  // namespace

bool wantsServe(int argc, char** argv) {
  return argumentsOf(argc, argv).serve;
}

int runServe(int argc, char** argv) {
  ServeArguments arguments = argumentsOf(argc, argv);
  if (!arguments.error.empty()) {
    std::fprintf(stderr, "plicora: %s\n", arguments.error.c_str());
    return 2;
  }
  try {
    // Declared before the server, so the pool is destroyed after it.
    WorkerPool workers;
    LocalServer server(arguments.port, workers);
    std::printf("Plicora is serving on http://127.0.0.1:%d/\n", server.port());
    // Output to a pipe is buffered; without the flush a waiting reader would not see the address.
    std::fflush(stdout);
    g_autoptr(GMainLoop) loop = g_main_loop_new(nullptr, FALSE);
    g_unix_signal_add(SIGINT, stopServing, loop);
    g_unix_signal_add(SIGTERM, stopServing, loop);
    g_main_loop_run(loop);
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "plicora: %s\n", error.what());
    return 1;
  }
}

}  // namespace plicora::host
