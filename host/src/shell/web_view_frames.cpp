/*
 * Sets the variable only when the environment has none, as FALSE forbids overwriting.
 */
#include "shell/web_view_frames.h"

#include <glib.h>

namespace plicora::host {

void handFramesInSharedMemory() {
  g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
}

}  // namespace plicora::host
