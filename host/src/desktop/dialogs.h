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

// Each dialog is modal to the program's window and answers once, from the main loop. Without a
// display they throw std::runtime_error.
void showOpenDialog(PathAnswer answer);
void showSaveDialog(const std::string& defaultName, PathAnswer answer);
void showQuestion(const Question& question, std::function<void(bool confirmed)> answer);

}  // namespace plicora::host
