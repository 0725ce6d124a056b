// The native dialogs the page asks for: open a PDF, save a PDF, a question with two buttons.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace plicora::host {

// A chosen path, or nothing when the user cancelled.
using PathAnswer = std::function<void(std::optional<std::string> path)>;

struct Question {
  std::string message;
  std::string title;
  std::string kind;  // "info", "warning" or "error"; anything else is shown as "info"
  std::string okLabel;
  std::string cancelLabel;
};

// Each dialog answers once, from the main loop. The real ones are the desktop's (see
// DesktopDialogs); tests use fakes.
class Dialogs {
 public:
  virtual ~Dialogs() = default;
  virtual void showOpenDialog(PathAnswer answer) = 0;
  virtual void showSaveDialog(const std::string& defaultName, PathAnswer answer) = 0;
  virtual void showQuestion(const Question& question,
                            std::function<void(bool confirmed)> answer) = 0;
};

}  // namespace plicora::host
