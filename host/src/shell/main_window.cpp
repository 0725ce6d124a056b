#include "shell/main_window.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <utility>

#include "base/identity.h"
#include "base/page_origin.h"
#include "bridge/script_bridge.h"
#include "shell/file_drop.h"
#include "shell/navigation_policy.h"

namespace plicora::host {

namespace {

constexpr const char* kWindowIcon = "/app/plicora/icons/plicora-32.png";

// The web process hands back what it no longer uses (its script engine's garbage, the fonts and
// caches of pages drawn before, free pages of its allocators) once its own memory passes a third
// of kWebProcessMemoryMiB, and drops more once it passes half. Left to its default, the limit is
// the machine's whole memory: a person paging through a long document would see the web process
// keep hundreds of MiB of garbage for as long as the program runs. The page's own caches are
// bounded below the limit; the process is never ended for passing it.
constexpr unsigned kWebProcessMemoryMiB = 512;
// How often the web process looks at its memory (WebKit's default is 30 s): memory goes back
// within seconds of a person's pause rather than half a minute later.
constexpr double kMemoryLookSeconds = 10;

WebKitMemoryPressureSettings* newMemoryPressureSettings() {
  WebKitMemoryPressureSettings* settings = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(settings, kWebProcessMemoryMiB);
  webkit_memory_pressure_settings_set_poll_interval(settings, kMemoryLookSeconds);
  return settings;
}

// Local storage belongs to the page's origin and lives in the program's own data folder, so
// that presets and recent files survive updates.
WebKitWebContext* newWebContext(OutputSource outputs) {
  g_autofree char* data = g_build_filename(g_get_user_data_dir(), kIdentifier, nullptr);
  g_autofree char* cache = g_build_filename(g_get_user_cache_dir(), kIdentifier, nullptr);
  g_autoptr(WebKitWebsiteDataManager) storage = webkit_website_data_manager_new(
      "base-data-directory", data, "base-cache-directory", cache, nullptr);
  g_autoptr(WebKitMemoryPressureSettings) pressure = newMemoryPressureSettings();
  auto* context =
      WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", storage,
                                      "memory-pressure-settings", pressure, nullptr));
  // The program's one page loads its own files and each document once: a cache of what it loads
  // would only hold memory.
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  registerPageScheme(context, std::move(outputs));
  return context;
}

WebKitSettings* newSettings() {
  // Console messages go to standard output: the page's log is the program's log. The page is
  // a form and one canvas: drawn on the processor it needs no compositing, and the preview
  // canvas draws a sheet several times faster than through a software GL stack on machines
  // without a usable graphics driver, while never depending on one.
  return webkit_settings_new_with_settings(
      "enable-write-console-messages-to-stdout", TRUE, "javascript-can-open-windows-automatically",
      FALSE, "enable-back-forward-navigation-gestures", FALSE, "hardware-acceleration-policy",
      WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER, nullptr);
}

void openOutside(const char* uri) {
  g_app_info_launch_default_for_uri_async(uri, nullptr, nullptr, nullptr, nullptr);
}

gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                        WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    return FALSE;
  }
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const NavigationVerdict verdict = judgeNavigation(uri ? uri : "");
  if (verdict == NavigationVerdict::kLoad &&
      type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  if (verdict == NavigationVerdict::kOpenOutside) {
    openOutside(uri);
  }
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

WebKitWebView* newPageView(const CommandTable& commands, OutputSource outputs,
                           const PageEvents& events) {
  g_autoptr(WebKitWebContext) context = newWebContext(std::move(outputs));
  g_autoptr(WebKitUserContentManager) scripts = webkit_user_content_manager_new();
  g_autoptr(WebKitSettings) settings = newSettings();
  auto* view =
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                   "user-content-manager", scripts, "settings", settings, nullptr));
  connectScriptBridge(scripts, view, kMainWindowLabel, commands);
  g_signal_connect(view, "decide-policy", G_CALLBACK(onDecidePolicy), nullptr);
  forwardFileDrops(view, events);
  return view;
}

void setWindowIcon(GtkWindow* window) {
  g_autoptr(GError) error = nullptr;
  g_autoptr(GdkPixbuf) icon = gdk_pixbuf_new_from_resource(kWindowIcon, &error);
  if (icon == nullptr) {
    std::fprintf(stderr, "plicora: the window icon is missing: %s\n", error->message);
    return;
  }
  gtk_window_set_icon(window, icon);
}

}  // namespace

MainWindow::MainWindow(GtkApplication* app, const CommandTable& commands, WindowStateFile& states,
                       OutputSource outputs)
    : states_(states) {
  GtkWindow* window = GTK_WINDOW(gtk_application_window_new(app));
  gtk_window_set_title(window, kProductName);
  GdkGeometry limits{};
  limits.min_width = static_cast<int>(kSmallestWindowSize.width);
  limits.min_height = static_cast<int>(kSmallestWindowSize.height);
  gtk_window_set_geometry_hints(window, nullptr, &limits, GDK_HINT_MIN_SIZE);
  setWindowIcon(window);

  WebKitWebView* view = newPageView(commands, std::move(outputs), events_);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  window_ = window;
  view_ = view;
  events_.setTarget(view);
  g_signal_connect(window, "destroy", G_CALLBACK(onDestroyed), this);

  followWindowState(window, kMainWindowLabel, states);
  gtk_widget_show_all(GTK_WIDGET(window));
  gtk_window_present(window);
  webkit_web_view_load_uri(view, kPageStartUri);
}

MainWindow::~MainWindow() {
  if (window_ != nullptr) {
    recordWindowState(window_, kMainWindowLabel, states_);
    // Closing the page's view now lets its web process end with the program.
    gtk_widget_destroy(GTK_WIDGET(window_));
  }
}

void MainWindow::onDestroyed(GtkWidget*, void* self) {
  auto& closed = *static_cast<MainWindow*>(self);
  closed.window_ = nullptr;
  closed.view_ = nullptr;
  closed.events_.setTarget(nullptr);
}

}  // namespace plicora::host
