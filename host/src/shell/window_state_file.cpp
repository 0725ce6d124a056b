/*
 * Keeps window geometry between runs: the constructor reads the file into a map, GTK signals
 * change that map in memory, and only save() writes it back. followWindowState places the window
 * from a copy of its entry, then attaches a FollowedWindow and connects three handlers. Moves
 * reach the entry as they happen, through followMove, while size and flags are recorded only by
 * captureState, on a close request or from recordWindowState. The handlers hold a reference to the
 * WindowStateFile, which must therefore outlive the followed window.
 */
#include "shell/window_state_file.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <utility>
#include <vector>

#include "base/identity.h"

namespace plicora::host {

namespace {

constexpr const char* kFileName = ".window-state.json";

// What the window-state signals need: the window's label, the file, and whether the window is
// minimised or full screen (GTK 3 reports these only through state events).
struct FollowedWindow {
  std::string label;
  WindowStateFile& file;
  bool minimized = false;
  bool fullscreen = false;
};

ScreenArea areaOf(const GdkRectangle& rectangle) {
  return {rectangle.x, rectangle.y, rectangle.width, rectangle.height};
}

// The connected monitors, the primary one first.
std::vector<Monitor> connectedMonitors(GtkWindow* window) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  GdkMonitor* primary = gdk_display_get_primary_monitor(display);
  std::vector<Monitor> monitors;
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    GdkRectangle geometry;
    GdkRectangle workArea;
    gdk_monitor_get_geometry(monitor, &geometry);
    gdk_monitor_get_workarea(monitor, &workArea);
    const Monitor entry{areaOf(geometry), areaOf(workArea)};
    // With monitors A, B, C and B primary, the list becomes B, A, C. When GDK names no primary,
    // its own order stands.
    monitors.insert(monitor == primary ? monitors.begin() : monitors.end(), entry);
  }
  return monitors;
}

// A length GTK can take: without a monitor to fit it to, a saved length stays as it was.
int windowLength(std::uint32_t length) {
  // The cap keeps the cast from turning negative: 3000000000 becomes 2147483647.
  return static_cast<int>(std::min<std::uint32_t>(length, std::numeric_limits<int>::max()));
}

// Size and position are settled before GTK sees them: fitted to the monitor's work area.
void applyPlacement(GtkWindow* window, const WindowState& saved) {
  const WindowPlacement placement = placeWindow(saved, connectedMonitors(window));
  if (placement.position) {
    // Replaces the centring that followWindowState asked for, which stands when there is no
    // position.
    gtk_window_set_position(window, GTK_WIN_POS_NONE);
    gtk_window_move(window, placement.position->x, placement.position->y);
  }
  gtk_window_set_default_size(window, windowLength(placement.size.width),
                              windowLength(placement.size.height));
}

void applySavedFlags(GtkWindow* window, const WindowState& saved) {
  gtk_window_set_decorated(window, saved.decorated);
  if (saved.maximized) {
    gtk_window_maximize(window);
  }
  if (saved.fullscreen) {
    gtk_window_fullscreen(window);
  }
}

ScreenPoint windowPosition(GtkWindow* window) {
  ScreenPoint position;
  gtk_window_get_position(window, &position.x, &position.y);
  return position;
}

// Runs on resizes too, but passes on only the position; followMove ignores one that has not
// changed. FALSE lets GTK's own configure handling go on.
gboolean onConfigure(GtkWidget* widget, GdkEvent*, gpointer data) {
  auto& followed = *static_cast<FollowedWindow*>(data);
  followMove(followed.file.entry(followed.label), windowPosition(GTK_WINDOW(widget)),
             followed.minimized);
  return FALSE;
}

gboolean onWindowState(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  auto& followed = *static_cast<FollowedWindow*>(data);
  // The event carries the whole new state, so both flags are set afresh and also clear again when
  // the window is restored.
  followed.minimized = (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
  followed.fullscreen = (event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
  return FALSE;
}

WindowSnapshot snapshotOf(GtkWindow* window, const FollowedWindow& followed) {
  WindowSnapshot snapshot;
  gtk_window_get_size(window, &snapshot.width, &snapshot.height);
  snapshot.position = windowPosition(window);
  snapshot.maximized = gtk_window_is_maximized(window);
  snapshot.minimized = followed.minimized;
  snapshot.visible = gtk_widget_get_visible(GTK_WIDGET(window));
  snapshot.decorated = gtk_window_get_decorated(window);
  snapshot.fullscreen = followed.fullscreen;
  return snapshot;
}

// The last moment to read the geometry on a user's close: returning FALSE lets GTK destroy the
// window. Only the map changes here, not the file.
gboolean onDelete(GtkWidget* widget, GdkEvent*, gpointer data) {
  auto& followed = *static_cast<FollowedWindow*>(data);
  captureState(followed.file.entry(followed.label), snapshotOf(GTK_WINDOW(widget), followed),
               kAllStateKinds);
  return FALSE;
}

// Gives nullptr for a window that followWindowState has not prepared.
FollowedWindow* followedOf(GtkWindow* window) {
  return static_cast<FollowedWindow*>(g_object_get_data(G_OBJECT(window), "plicora-state"));
}

std::string defaultStatePath() {
  g_autofree char* path =
      g_build_filename(g_get_user_config_dir(), kIdentifier, kFileName, nullptr);
  return path;
}

}  // namespace

WindowStateFile::WindowStateFile() : WindowStateFile(defaultStatePath()) {}

WindowStateFile::WindowStateFile(std::string path) : path_(std::move(path)) {
  g_autofree char* text = nullptr;
  gsize length = 0;
  // On a failed read the map stays empty. The explicit length keeps text after a NUL byte in view
  // of the parser.
  if (g_file_get_contents(path_.c_str(), &text, &length, nullptr)) {
    states_ = parseWindowStates(std::string_view(text, length));
  }
}

void WindowStateFile::save() const {
  g_autofree char* folder = g_path_get_dirname(path_.c_str());
  g_autoptr(GError) error = nullptr;
  const std::string text = formatWindowStates(states_);
  // The folder comes first, since the file cannot be written without it. If that step fails,
  // `error` stays null and the message falls back to errno.
  if (g_mkdir_with_parents(folder, 0700) != 0 ||
      !g_file_set_contents(path_.c_str(), text.c_str(), static_cast<gssize>(text.size()), &error)) {
    std::fprintf(stderr, "plicora: could not save the window state to %s: %s\n", path_.c_str(),
                 error ? error->message : g_strerror(errno));
  }
}

void followWindowState(GtkWindow* window, const std::string& label, WindowStateFile& file) {
  // A copy, so later changes to the entry cannot affect the restoring; the lookup also creates the
  // blank entry of a first window.
  const WindowState saved = file.entry(label);
  gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  applyPlacement(window, saved);
  if (!isBlankEntry(saved)) {
    applySavedFlags(window, saved);
  }
  auto* followed = new FollowedWindow{label, file};
  // The window owns `followed` and deletes it when its object data is cleared, so the handlers
  // merely borrow the pointer.
  g_object_set_data_full(G_OBJECT(window), "plicora-state", followed,
                         [](gpointer data) { delete static_cast<FollowedWindow*>(data); });
  g_signal_connect(window, "configure-event", G_CALLBACK(onConfigure), followed);
  g_signal_connect(window, "window-state-event", G_CALLBACK(onWindowState), followed);
  g_signal_connect(window, "delete-event", G_CALLBACK(onDelete), followed);
}

// Needs a window that still exists, as size and position are read from GTK. Call it before save(),
// or the file misses the latest size and flags.
void recordWindowState(GtkWindow* window, const std::string& label, WindowStateFile& file) {
  const FollowedWindow* followed = followedOf(window);
  if (followed != nullptr) {
    captureState(file.entry(label), snapshotOf(window, *followed), kAllStateKinds);
  }
}

}  // namespace plicora::host
