// The desktop's own dialogs: GTK's native file choosers and message dialogs.
#pragma once

#include "desktop/dialogs.h"

namespace plicora::host {

// Each dialog is modal to the program's window. Without a display they throw
// std::runtime_error.
class DesktopDialogs : public Dialogs {
 public:
  void showOpenDialog(PathAnswer answer) override;
  void showSaveDialog(const std::string& defaultName, PathAnswer answer) override;
  void showQuestion(const Question& question, std::function<void(bool confirmed)> answer) override;
};

}  // namespace plicora::host
