/*
 * Hands a task to the main loop by moving it to the heap, where a one-shot GLib idle source runs
 * it once.
 */
#include "base/main_thread.h"

#include <glib.h>

#include <memory>
#include <utility>

namespace plicora::host {

namespace {

using Task = std::function<void()>;

gboolean runTask(gpointer data) {
  (*static_cast<Task*>(data))();
  return G_SOURCE_REMOVE;
}

void deleteTask(gpointer data) {
  delete static_cast<Task*>(data);
}

}  // namespace

void runOnMainThread(std::function<void()> task) {
  auto owned = std::make_unique<Task>(std::move(task));
  // The source owns the task from here; deleteTask frees it when the source is removed.
  g_idle_add_full(G_PRIORITY_DEFAULT, runTask, owned.release(), deleteTask);
}

}  // namespace plicora::host
