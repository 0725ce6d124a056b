/*
 * Follows file drags over the web view through four GTK signals and tells the page of "enter",
 * "over", "leave" and "drop". The motion and drop signals carry no paths, so the first motion and
 * the drop request the URI list, and their events go out when the data arrives. One DragTracker
 * per view carries the state between the handlers. A leave is held back until the main loop is
 * idle, which gives a drop or a new motion time to cancel it.
 */
#include "shell/file_drop.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "shell/page_events.h"

namespace plicora::host {

namespace {

constexpr const char* kUriListTarget = "text/uri-list";

// One drag from entering the view to dropping or leaving. GTK announces a drop by leaving
// first, so a leave is only reported when no drop follows in the same event.
struct DragTracker {
  const PageEvents& events;
  bool inside = false;
  // True from the first motion until its URI list arrives; no "over" is sent meanwhile, so that
  // "enter" reaches the page first.
  bool awaitingEnterPaths = false;
  // Tells the data handler that the awaited list belongs to a drop, not to an enter.
  bool dropping = false;
  // The id of the idle source that will report the leave, or 0 when none is waiting.
  guint pendingLeave = 0;
};

void sendDragEvent(const DragTracker& drag, const char* type,
                   const std::vector<std::string>& paths) {
  drag.events.emit("drag-drop", Json{{"type", type}, {"paths", paths}});
}

// A drag of files from another program: the page's own drags have a source widget here.
bool isFileDragFromOutside(GtkWidget* view, GdkDragContext* context) {
  if (gtk_drag_get_source_widget(context) != nullptr) {
    return false;
  }
  g_autoptr(GtkTargetList) targets = gtk_target_list_new(nullptr, 0);
  gtk_target_list_add(targets, gdk_atom_intern_static_string(kUriListTarget), 0, 0);
  // The explicit list limits the match to URI lists, whatever other targets the web view accepts.
  return gtk_drag_dest_find_target(view, context, targets) != GDK_NONE;
}

void requestPaths(GtkWidget* view, GdkDragContext* context, guint time) {
  gtk_drag_get_data(view, context, gdk_atom_intern_static_string(kUriListTarget), time);
}

void cancelPendingLeave(DragTracker& drag) {
  if (drag.pendingLeave != 0) {
    g_source_remove(drag.pendingLeave);
    drag.pendingLeave = 0;
  }
}

// Whether the view takes over this drag (files from another program). A drag that is still, or
// again, over the view has not left: a leave waiting to be reported is cancelled.
bool takesOver(GtkWidget* view, GdkDragContext* context, DragTracker& drag) {
  if (!isFileDragFromOutside(view, context)) {
    return false;
  }
  cancelPendingLeave(drag);
  return true;
}

// Returning TRUE ends the signal before the web view's own handling; FALSE leaves the drag to it.
gboolean onDragMotion(GtkWidget* view, GdkDragContext* context, gint, gint, guint time,
                      gpointer data) {
  auto& drag = *static_cast<DragTracker*>(data);
  if (!takesOver(view, context, drag)) {
    return FALSE;
  }
  if (!drag.inside) {
    drag.inside = true;
    drag.awaitingEnterPaths = true;
    // Asked once per entry; the answer comes later, in onDragDataReceived.
    requestPaths(view, context, time);
  } else if (!drag.awaitingEnterPaths) {
    sendDragEvent(drag, "over", {});
  }
  // Tells the source on each motion that a drop would be accepted as a copy.
  gdk_drag_status(context, GDK_ACTION_COPY, time);
  return TRUE;
}

gboolean reportLeave(gpointer data) {
  auto& drag = *static_cast<DragTracker*>(data);
  // The source removes itself on return, so its id is cleared and cancelPendingLeave will not try
  // to remove it again.
  drag.pendingLeave = 0;
  drag.inside = false;
  drag.awaitingEnterPaths = false;
  sendDragEvent(drag, "leave", {});
  return G_SOURCE_REMOVE;
}

void onDragLeave(GtkWidget* view, GdkDragContext*, guint, gpointer data) {
  auto& drag = *static_cast<DragTracker*>(data);
  // Drags that were not taken over continue to the web view's own handler.
  if (!drag.inside) {
    return;
  }
  g_signal_stop_emission_by_name(view, "drag-leave");
  cancelPendingLeave(drag);
  // GTK sends the leave and the drop in one go, so the idle callback runs only after onDragDrop
  // had its chance to cancel it. Until then `inside` stays true, and a returning motion continues
  // with "over" instead of a second "enter".
  drag.pendingLeave = g_idle_add(reportLeave, &drag);
}

gboolean onDragDrop(GtkWidget* view, GdkDragContext* context, gint, gint, guint time,
                    gpointer data) {
  auto& drag = *static_cast<DragTracker*>(data);
  if (!takesOver(view, context, drag)) {
    return FALSE;
  }
  drag.dropping = true;
  requestPaths(view, context, time);
  return TRUE;
}

std::vector<std::string> selectionPaths(GtkSelectionData* selection) {
  g_auto(GStrv) uris = gtk_selection_data_get_uris(selection);
  std::vector<std::string> list;
  // The URI list is null when the selection holds no URIs; the result is then empty.
  for (char** uri = uris; uri != nullptr && *uri != nullptr; ++uri) {
    list.emplace_back(*uri);
  }
  return droppedPaths(list);
}

void onDragDataReceived(GtkWidget* view, GdkDragContext* context, gint, gint,
                        GtkSelectionData* selection, guint, guint time, gpointer data) {
  auto& drag = *static_cast<DragTracker*>(data);
  // Data not requested here belongs to the web view's own drags and passes through to it.
  if (!drag.dropping && !drag.awaitingEnterPaths) {
    return;
  }
  // Keeps the web view from handling the same data itself.
  g_signal_stop_emission_by_name(view, "drag-data-received");
  const std::vector<std::string> paths = selectionPaths(selection);
  if (drag.dropping) {
    drag.inside = false;
    drag.awaitingEnterPaths = false;
    drag.dropping = false;
    drag.pendingLeave = 0;
    sendDragEvent(drag, "drop", paths);
    // Reports success to the source; FALSE says that the originals are not to be deleted, in
    // keeping with the copy offered.
    gtk_drag_finish(context, TRUE, FALSE, time);
    return;
  }
  drag.awaitingEnterPaths = false;
  sendDragEvent(drag, "enter", paths);
}

}  // namespace

std::vector<std::string> droppedPaths(const std::vector<std::string>& uris) {
  std::vector<std::string> paths;
  for (const std::string& uri : uris) {
    g_autofree char* path = g_filename_from_uri(uri.c_str(), nullptr, nullptr);
    if (path != nullptr) {
      // File names may hold arbitrary bytes, but the event's JSON text needs valid UTF-8.
      g_autofree char* text = g_utf8_make_valid(path, -1);
      paths.emplace_back(text);
    }
  }
  return paths;
}

void forwardFileDrops(WebKitWebView* view, const PageEvents& events) {
  auto* drag = new DragTracker{events};
  // The view owns the tracker. A waiting leave is cancelled before the deletion, since its
  // callback would otherwise use freed memory.
  g_object_set_data_full(G_OBJECT(view), "plicora-file-drag", drag, [](gpointer data) {
    auto* finished = static_cast<DragTracker*>(data);
    cancelPendingLeave(*finished);
    delete finished;
  });
  g_signal_connect(view, "drag-motion", G_CALLBACK(onDragMotion), drag);
  g_signal_connect(view, "drag-leave", G_CALLBACK(onDragLeave), drag);
  g_signal_connect(view, "drag-drop", G_CALLBACK(onDragDrop), drag);
  g_signal_connect(view, "drag-data-received", G_CALLBACK(onDragDataReceived), drag);
}

}  // namespace plicora::host
