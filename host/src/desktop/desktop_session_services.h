// The session services of the desktop the program runs on.
#pragma once

#include "desktop/session_services.h"

namespace plicora::host {

// GTK's shared recent-documents list, the LauncherEntry signal on the session bus, the
// application's notifications and its end, and GIO's default handlers.
class DesktopSessionServices : public SessionServices {
 public:
  void addRecentDocument(const std::string& path) override;
  void setProgress(const std::string& state) override;
  void notify(const std::string& title, const std::string& body) override;
  void openUrl(const std::string& url) override;
  void quit() override;
};

}  // namespace plicora::host
