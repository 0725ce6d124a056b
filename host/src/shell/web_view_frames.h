// How the web process hands the page's drawn frames to the main window.
#pragma once

namespace plicora::host {

// The page is drawn on the processor (the web view's hardware acceleration policy is "never"),
// so its frames reach the window in shared memory, not as graphics buffers: those make both the
// program and its web process load a GL driver before the first frame, tens of milliseconds of
// every start (where there is no graphics driver, a software one that starts a thread per core).
// A value the user gave WEBKIT_DISABLE_DMABUF_RENDERER is kept. Call before WebKit is first used
// and before other threads start: the web process takes the environment with it.
void handFramesInSharedMemory();

}  // namespace plicora::host
