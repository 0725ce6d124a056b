// Owners for GLib and GObject pointers kept beyond one scope (locals use g_autoptr).
#pragma once

#include <glib-object.h>

#include <memory>

namespace plicora::host {

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GBytesUnref {
  void operator()(GBytes* bytes) const { g_bytes_unref(bytes); }
};
using GBytesPtr = std::unique_ptr<GBytes, GBytesUnref>;

}  // namespace plicora::host
