// The one way work on other threads hands its result back to the GTK main loop.
#pragma once

#include <functional>

namespace plicora::host {

// Queues `task` to run on the main thread, in the main loop, after the current event. Safe to
// call from any thread, the main thread included (the task then runs later, never inside the
// caller). Tasks run in the order they were queued.
void runOnMainThread(std::function<void()> task);

}  // namespace plicora::host
