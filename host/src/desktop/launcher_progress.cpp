#include "desktop/launcher_progress.h"

#include <gio/gio.h>

namespace plicora::host {

namespace {

// The launcher finds the program's icon by its desktop entry.
constexpr const char* kLauncherUri = "application://plicora.desktop";

}  // namespace

void setLauncherProgress(const std::string& state) {
  // The application's own session-bus connection, if it has one: a new one could start a bus.
  GApplication* application = g_application_get_default();
  GDBusConnection* bus =
      application != nullptr ? g_application_get_dbus_connection(application) : nullptr;
  if (bus == nullptr) {
    return;
  }
  bool busy = state == "indeterminate";
  GVariantBuilder properties;
  g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&properties, "{sv}", "progress-visible", g_variant_new_boolean(busy));
  g_variant_builder_add(&properties, "{sv}", "progress", g_variant_new_double(0.0));
  g_dbus_connection_emit_signal(bus, nullptr, "/app/plicora/launcher",
                                "com.canonical.Unity.LauncherEntry", "Update",
                                g_variant_new("(sa{sv})", kLauncherUri, &properties), nullptr);
}

}  // namespace plicora::host
