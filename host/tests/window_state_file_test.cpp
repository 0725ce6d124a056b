// The window-state file on disk: where it is written, how it replaces the last one, and what the
// next start reads from it.
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "shell/window_state_file.h"

namespace plicora::host {
namespace {

namespace fs = std::filesystem;

// The tests compare whole strings, so member order, the indent and the absence of a newline after
// the last brace all count.
constexpr char kSavedText[] = R"({
  "main": {
    "width": 1100,
    "height": 700,
    "x": 40,
    "y": 30,
    "prev_x": 10,
    "prev_y": 20,
    "maximized": true,
    "visible": true,
    "decorated": true,
    "fullscreen": false
  }
})";

// Values are positional, in the member order of kSavedText. The six numbers all differ, so two of
// them swapped on the way to disk or back would fail a test.
const WindowState kSaved{1100, 700, 40, 30, 10, 20, true, true, true, false};

std::string contentsOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Dot files are listed too, so a hidden leftover would be seen. The order is unspecified, which is
// harmless while callers expect a single name.
std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

class WindowStateFileOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    g_autofree char* root = g_dir_make_tmp("plicora-window-state-XXXXXX", nullptr);
    // Stops before a null pointer reaches fs::path.
    ASSERT_NE(root, nullptr);
    root_ = root;
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path root_;
};

TEST_F(WindowStateFileOnDisk, IsWrittenIntoItsFolderMadeWhenMissing) {
  const fs::path folder = root_ / "config" / "app.plicora.windows";
  WindowStateFile states((folder / ".window-state.json").string());
  states.entry("main") = kSaved;
  states.save();

  EXPECT_EQ(contentsOf(folder / ".window-state.json"), kSavedText);
  // Nothing but the file itself: no temporary file is left beside it.
  EXPECT_EQ(namesIn(folder), std::vector<std::string>{".window-state.json"});
  // The mask drops the file-type bits, leaving the permissions: the owner has full access, group
  // and others none.
  struct stat made {};
  ASSERT_EQ(stat(folder.c_str(), &made), 0);
  EXPECT_EQ(made.st_mode & 0777, 0700u);
}

TEST_F(WindowStateFileOnDisk, ReplacesTheLastFileWholeWithoutWritingIntoIt) {
  const fs::path file = root_ / ".window-state.json";
  std::ofstream(file) << "{\"main\": {\"width\": 900}}";
  // A second name for the last file: writing into that file would show through it.
  const fs::path lastFile = root_ / "last-state.json";
  // Both names lead to the same inode, so the old text survives under lastFile only if save() puts
  // a new file under the first name.
  fs::create_hard_link(file, lastFile);

  WindowStateFile states(file.string());
  states.entry("main") = kSaved;
  states.save();

  EXPECT_EQ(contentsOf(file), kSavedText);
  EXPECT_EQ(contentsOf(lastFile), "{\"main\": {\"width\": 900}}");
}

TEST_F(WindowStateFileOnDisk, IsReadAtTheNextStart) {
  const std::string file = (root_ / ".window-state.json").string();
  {
    // The first object is gone before the second is made, so the state can only travel through the
    // disk.
    WindowStateFile firstStart(file);
    firstStart.entry("main") = kSaved;
    firstStart.save();
  }
  WindowStateFile nextStart(file);
  EXPECT_EQ(nextStart.entry("main"), kSaved);
  EXPECT_EQ(nextStart.path(), file);
}

TEST_F(WindowStateFileOnDisk, AFolderThatCannotBeMadeIsOneLineOnStandardError) {
  // A plain file as a parent makes creating the folder fail even for root, which removing write
  // permission would not.
  std::ofstream(root_ / "config") << "a file where the folder would be";
  const std::string file =
      (root_ / "config" / "app.plicora.windows" / ".window-state.json").string();
  WindowStateFile states(file);
  states.entry("main") = kSaved;
  ::testing::internal::CaptureStderr();
  states.save();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "plicora: could not save the window state to " + file + ": Not a directory\n");
  // The failed save leaves the blocking file in place and adds nothing beside it.
  EXPECT_EQ(namesIn(root_), std::vector<std::string>{"config"});
}

}  // namespace
}  // namespace plicora::host
