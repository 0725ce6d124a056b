// What the desktop session offers the page besides dialogs and printing: its recent-documents
// list, the launcher's busy indicator, notifications, the opening of web addresses and quitting.
#pragma once

#include <string>

namespace plicora::host {

// The real one is the desktop's (see DesktopSessionServices); tests use fakes.
class SessionServices {
 public:
  virtual ~SessionServices() = default;
  // Adds a PDF the program opened; nothing is reported.
  virtual void addRecentDocument(const std::string& path) = 0;
  // "indeterminate" shows the launcher's busy indicator, anything else hides it. Never fails.
  virtual void setProgress(const std::string& state) = 0;
  // Shows a notification; one that cannot be shown is dropped without a word.
  virtual void notify(const std::string& title, const std::string& body) = 0;
  // Hands a web, mail or telephone address to the system. Throws std::runtime_error with the
  // reason when it may not or cannot be opened.
  virtual void openUrl(const std::string& url) = 0;
  // Ends the program as closing its window does; nothing happens where no program runs.
  virtual void quit() = 0;
};

}  // namespace plicora::host
