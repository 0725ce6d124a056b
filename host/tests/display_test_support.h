// For the host tests that need a display (GTK's settings, a web view).
#pragma once

#include <glib.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

namespace plicora::host::testing {

// Opens GTK on the display. Without one it answers false, after a failure where a display was
// required (PLICORA_REQUIRE_DISPLAY: the copy of the tests labelled gui, under Xvfb); the caller
// then skips with kNeedsDisplay.
inline bool displayOpened() {
  if (gtk_init_check(nullptr, nullptr)) {
    return true;
  }
  if (g_getenv("PLICORA_REQUIRE_DISPLAY") != nullptr) {
    ADD_FAILURE() << "no display, though one was required";
  }
  return false;
}

inline constexpr const char* kNeedsDisplay =
    "needs a display: the copy of this test labelled gui runs under Xvfb";

}  // namespace plicora::host::testing
