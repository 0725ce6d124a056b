// The program's one window, labelled "main": the page in a web view, served from the program's
// own origin, with the bridge, the navigation policy, file drops and events to the page.
#pragma once

#include "bridge/command_table.h"
#include "shell/page_events.h"
#include "shell/page_scheme.h"
#include "shell/window_state_file.h"

typedef struct _GtkApplication GtkApplication;
typedef struct _GtkWindow GtkWindow;
typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;

namespace plicora::host {

class MainWindow {
 public:
  // Creates the window, restores its saved geometry from `states`, shows it and starts loading
  // the page, whose commands go to `commands` and whose outputs come from `outputs`. The
  // commands and the states must outlive this object.
  MainWindow(GtkApplication* app, const CommandTable& commands, WindowStateFile& states,
             OutputSource outputs);
  // Records the state of a window still open, then closes it.
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // The window and its page's view; nullptr once the window has closed.
  GtkWindow* window() const { return window_; }
  WebKitWebView* view() const { return view_; }
  // Events for the page; they go nowhere once the window has closed.
  const PageEvents& events() const { return events_; }

 private:
  static void onDestroyed(GtkWidget* widget, void* self);

  WindowStateFile& states_;
  PageEvents events_;
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
};

}  // namespace plicora::host
