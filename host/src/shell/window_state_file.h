// The window states of all windows, read once at start and written when the program ends, and
// the following of one window between the two.
#pragma once

#include <string>

#include "shell/window_state.h"

typedef struct _GtkWindow GtkWindow;

namespace plicora::host {

class WindowStateFile {
 public:
  // Reads ".window-state.json" in the program's folder under the user's configuration folder.
  // A missing or invalid file counts as empty, and nothing is reported.
  WindowStateFile();
  // Reads the file at `path` the same way.
  explicit WindowStateFile(std::string path);

  // Writes every known state through a temporary file beside the target, creating the folder
  // when missing. A failure is one line on standard error.
  void save() const;

  // The saved state of the window labelled `label`, created blank when there is none.
  WindowState& entry(const std::string& label) { return states_[label]; }

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  WindowStates states_;
};

// Restores `window`'s saved state before it is first shown (see `placeWindow`: the size fitted to
// the monitor, the position only where a corner lies on a connected monitor, centred otherwise;
// the first window gets kFirstWindowSize, fitted the same way), then follows its moves and records
// its state when it is asked to close. Call `recordWindowState` again when the program ends with
// the window still open.
void followWindowState(GtkWindow* window, const std::string& label, WindowStateFile& file);
void recordWindowState(GtkWindow* window, const std::string& label, WindowStateFile& file);

}  // namespace plicora::host
