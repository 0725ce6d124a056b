// The paths the user chose in the save dialog during this run: the only places an export may
// write. A page cannot name a file of its own choosing.
#pragma once

#include <set>
#include <string>
#include <string_view>

namespace plicora::host {

// The failure text for a path that no dialog returned.
inline constexpr std::string_view kPathNotChosen = "That path was not chosen in a dialog.";

// Main thread only.
class ChosenPaths {
 public:
  void add(const std::string& path) { paths_.insert(path); }
  bool contains(const std::string& path) const { return paths_.contains(path); }

 private:
  std::set<std::string, std::less<>> paths_;
};

}  // namespace plicora::host
