/*
 * Pins down how window geometry outlives a run: the JSON text, what makes that text unusable,
 * where a window is put back, and how live changes alter a stored state. Text goes through
 * parseWindowStates into states, from which restoredPosition and placeWindow derive a position and
 * size for the given monitors. In the other direction, followMove and captureState change a state
 * in place, and formatWindowStates or WindowStateFile turns states into text again. Most tests are
 * tables of literal values and need no display; the last ones write to a temporary folder of their
 * own.
 */
#include "shell/window_state.h"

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

// Several tests edit this text by searching for members or by fixed offsets, so a change to its
// layout or its first lines also changes what they test.
constexpr const char* kSavedFile = R"({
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

const WindowState kSaved{1100, 700, 40, 30, 10, 20, true, true, true, false};

TEST(WindowStateFile, ReadsAndWritesTheSameText) {
  const WindowStates states = parseWindowStates(kSavedFile);
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states.at("main"), kSaved);
  // Members in their fixed order, two-space indent.
  EXPECT_EQ(formatWindowStates(states), kSavedFile);
}

// The second entry is a default one, so this also shows that an unused state is written and read
// back, not dropped.
TEST(WindowStateFile, KeepsEveryLabel) {
  const WindowStates states{{"main", kSaved}, {"other", WindowState{}}};
  EXPECT_EQ(parseWindowStates(formatWindowStates(states)), states);
}

// One unusable file: a label for failure messages and the text to parse.
struct BadFile {
  const char* what;
  std::string text;
};

// GoogleTest finds this overload by argument type and prints the label instead of the text, which
// may hold raw bytes.
void PrintTo(const BadFile& c, std::ostream* out) {
  *out << c.what;
}

class BadWindowStateFile : public testing::TestWithParam<BadFile> {};

// One bad member is enough to lose the whole file: the result is an empty map, not an entry with
// defaults filled in.
TEST_P(BadWindowStateFile, CountsAsEmpty) {
  EXPECT_TRUE(parseWindowStates(GetParam().text).empty());
}

// Swaps the value of one member. The 4 covers two quotes, the colon and the space, so for "x" the
// value starts 5 characters after the match. It ends at a comma or, for the last member, at the
// newline. The member must be in kSavedFile, as a failed search is not checked.
std::string withMember(const std::string& member, const std::string& value) {
  std::string text = kSavedFile;
  const auto start = text.find("\"" + member + "\": ") + member.size() + 4;
  const auto end = text.find_first_of(",\n", start);
  return text.replace(start, end - start, value);
}

// Removes the member's whole line with its newline. Use it for a member other than the last:
// without "fullscreen" the line before would keep its comma, and the text would fail as broken
// JSON, not for the missing member.
std::string withoutMember(const std::string& member) {
  std::string text = kSavedFile;
  const auto start = text.find("    \"" + member + "\"");
  return text.erase(start, text.find('\n', start) + 1 - start);
}

// The random bytes contain a NUL, so their length is passed; otherwise the string would end there.
// The truncated text stops after 60 characters, just behind the colon of "x". 4294967296 is one
// more than 32 unsigned bits hold, and 2147483648 one more than a signed 32-bit x can be.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadWindowStateFile,
    testing::Values(BadFile{"empty", ""}, BadFile{"blank", "  \n"}, BadFile{"array", "[]"},
                    BadFile{"random bytes", std::string("\x89\x02\xff\x00\x13garbage", 12)},
                    BadFile{"number", "42"}, BadFile{"truncated", std::string(kSavedFile, 60)},
                    BadFile{"entry not an object", R"({"main": [1, 2]})"},
                    BadFile{"member missing", withoutMember("prev_y")},
                    BadFile{"negative width", withMember("width", "-5")},
                    BadFile{"width too large", withMember("width", "4294967296")},
                    BadFile{"fractional x", withMember("x", "1.5")},
                    BadFile{"x beyond 32 bits", withMember("x", "2147483648")},
                    BadFile{"text flag", withMember("maximized", "\"yes\"")},
                    BadFile{"null flag", withMember("fullscreen", "null")}),
    [](const testing::TestParamInfo<BadFile>& info) {
      // Test names may not contain spaces, which some labels do, so the index is used: "case0" is
      // the empty text.
      return "case" + std::to_string(info.index);
    });

TEST(WindowStateFile, AcceptsNegativePositionsAndExtraMembers) {
  const WindowStates states = parseWindowStates(withMember("x", "-1920"));
  EXPECT_EQ(states.at("main").x, -1920);
  // Offset 14 is the start of the "width" line: 2 characters for the first line and 12 for the one
  // that opens "main". The unknown member therefore lands inside the entry.
  const std::string extra = std::string(kSavedFile).replace(14, 0, "\"zoom\": 2,\n    ");
  EXPECT_EQ(parseWindowStates(extra).at("main"), kSaved);
}

// The three literals each differ in one respect from a zero-sized, visible, decorated, unmaximised
// state: maximised, undecorated, or a width of 1. One such difference makes an entry count as
// used.
TEST(WindowStateEntry, TheDefaultEntryIsBlank) {
  EXPECT_TRUE(isBlankEntry(WindowState{}));
  EXPECT_FALSE(isBlankEntry(WindowState{0, 0, 0, 0, 0, 0, true, true, true, false}));
  EXPECT_FALSE(isBlankEntry(WindowState{0, 0, 0, 0, 0, 0, false, true, false, false}));
  EXPECT_FALSE(isBlankEntry(WindowState{1, 0, 0, 0, 0, 0, false, true, true, false}));
}

// Two monitors side by side: 0..1919 and 1920..3199 wide, both 1080 high.
const std::vector<ScreenArea> kMonitors{{0, 0, 1920, 1080}, {1920, 0, 1280, 1080}};

// A saved state and the position expected for it; nullopt means that no saved position is usable.
struct PositionCase {
  WindowState saved;
  std::optional<ScreenPoint> position;
};

// The far corner is the last pixel inside the window: 1220 + 800 - 1 = 2019. Likewise 3200 and
// 1080 are the first pixels past the monitors. A usable position comes back unchanged, even when
// negative; moving it onto the work area is left to placeWindow.
TEST(RestoredPosition, OnlyWhenACornerIsOnAMonitor) {
  const std::vector<PositionCase> cases{
      {{800, 600, 100, 100, 0, 0, false, true, true, false}, ScreenPoint{100, 100}},
      // Only the bottom-right corner (2019, 999) lies on the second monitor.
      {{800, 600, 1220, 400, 0, 0, false, true, true, false}, ScreenPoint{1220, 400}},
      // Top-left at (-799, -599): the bottom-right corner (0, 0) is on screen.
      {{800, 600, -799, -599, 0, 0, false, true, true, false}, ScreenPoint{-799, -599}},
      // One pixel further: no corner on any monitor.
      {{800, 600, -800, -600, 0, 0, false, true, true, false}, std::nullopt},
      {{800, 600, 3200, 0, 0, 0, false, true, true, false}, std::nullopt},
      {{800, 600, 0, 1080, 0, 0, false, true, true, false}, std::nullopt},
      // Saved maximised: the position before maximising is used.
      {{800, 600, 0, 0, 250, 150, true, true, true, false}, ScreenPoint{250, 150}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(restoredPosition(c.saved, kMonitors), c.position) << c.saved.x << "," << c.saved.y;
  }
  EXPECT_EQ(restoredPosition(WindowState{800, 600, 5, 5, 0, 0}, {}), std::nullopt);
}

// A monitor of 1920 x 1080 with a panel of 30 at the top, and to its right one of 1280 x 1024
// without a panel.
const std::vector<Monitor> kDesk{{{0, 0, 1920, 1080}, {0, 30, 1920, 1050}},
                                 {{1920, 0, 1280, 1024}, {1920, 0, 1280, 1024}}};
// Each monitor is its full area followed by its work area: 768 less a panel of 28 leaves 740.
const std::vector<Monitor> kLaptop{{{0, 0, 1366, 768}, {0, 28, 1366, 740}}};
const std::vector<Monitor> kNetbook{{{0, 0, 1024, 600}, {0, 24, 1024, 576}}};

// An ordinary visible, decorated window that is not maximised, so x and y count and the zero
// previous position does not.
WindowState savedAt(std::uint32_t width, std::uint32_t height, int x, int y) {
  return {width, height, x, y, 0, 0, false, true, true, false};
}

// 1280 x 820 is the starting size, cut to 95 % of the work area, rounded down, but never below 980
// x 620. On kLaptop 95 % of 1366 is 1297, so the width stays 1280. Without monitors there is
// nothing to cut to.
TEST(PlaceWindow, TheFirstWindowFitsItsMonitor) {
  struct Case {
    std::vector<Monitor> monitors;
    WindowSize size;
  };
  const Case cases[] = {
      {kDesk, {1280, 820}},
      // 740 less 5 %; 1280 fits.
      {kLaptop, {1280, 703}},
      // 1024 and 576 less 5 % fall below the smallest window.
      {kNetbook, {980, 620}},
      {{}, {1280, 820}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(placeWindow(WindowState{}, c.monitors), (WindowPlacement{c.size, std::nullopt}))
        << c.size.width << "x" << c.size.height;
  }
}

TEST(PlaceWindow, SizesBeyondTheWorkAreaShrinkToFitIt) {
  // From the largest X window on to the largest length the file can hold.
  for (const std::uint32_t length : {32767u, 32768u, 2147483648u, 4294967295u}) {
    struct Case {
      WindowState saved;
      WindowPlacement placement;
    };
    // The size is cut before the position is adjusted, as a window of the saved length would fit
    // nowhere. On the second monitor 95 % of 1280 is 1216, and the right edge 3200 less 1216 gives
    // x 1984. There y stays 10, because 10 + 972 is still within 1024.
    const Case cases[] = {
        // 1920 and 1050 less 5 %.
        {savedAt(length, 700, 40, 60), {{1824, 700}, ScreenPoint{40, 60}}},
        {savedAt(1100, length, 40, 60), {{1100, 997}, ScreenPoint{40, 60}}},
        // On the panel's edge: moved below it.
        {savedAt(length, length, 0, 0), {{1824, 997}, ScreenPoint{0, 30}}},
        // Lands on the second monitor and is brought onto it.
        {savedAt(length, length, 2000, 10), {{1216, 972}, ScreenPoint{1984, 10}}},
    };
    for (const Case& c : cases) {
      EXPECT_EQ(placeWindow(c.saved, kDesk), c.placement)
          << length << ": " << c.saved.width << "x" << c.saved.height;
    }
  }
  EXPECT_EQ(placeWindow(savedAt(40000, 40000, 0, 0), kLaptop),
            (WindowPlacement{{1297, 703}, ScreenPoint{0, 28}}));
}

TEST(PlaceWindow, AFittingWindowKeepsItsSizeAndComesOntoTheWorkArea) {
  struct Case {
    WindowState saved;
    WindowPlacement placement;
  };
  // A window reaching past the work area is slid, not shrunk: 1920 less 1100 gives x 820, and y
  // -100 becomes 30, just below the panel.
  const Case cases[] = {
      {savedAt(1100, 700, 40, 60), {{1100, 700}, ScreenPoint{40, 60}}},
      // Only the bottom-left corner is on screen: the window moves onto the work area.
      {savedAt(1100, 700, 1500, -100), {{1100, 700}, ScreenPoint{820, 30}}},
      // No corner on any monitor: centred.
      {savedAt(1100, 700, -5000, -5000), {{1100, 700}, std::nullopt}},
      // Saved maximised: the position before maximising.
      {{1100, 700, 0, 0, 300, 200, true, true, true, false}, {{1100, 700}, ScreenPoint{300, 200}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(placeWindow(c.saved, kDesk), c.placement) << c.saved.x << "," << c.saved.y;
  }
}

// The state keeps the last two different positions, because restoredPosition falls back on the
// previous one for a window saved maximised.
TEST(FollowMove, TheOldPositionBecomesThePreviousOne) {
  WindowState state{800, 600, 100, 50, 0, 0};
  followMove(state, {300, 200}, false);
  EXPECT_EQ(state.x, 300);
  EXPECT_EQ(state.y, 200);
  EXPECT_EQ(state.prev_x, 100);
  EXPECT_EQ(state.prev_y, 50);
  // Shifting again for an unchanged position would set prev_x to 300 and lose the 100.
  followMove(state, {300, 200}, false);  // a resize, not a move
  EXPECT_EQ(state.prev_x, 100);
  // With the last argument true the position is ignored; stored, it would bring the window back
  // off screen.
  followMove(state, {-32000, -32000}, true);  // minimised
  EXPECT_EQ(state.x, 300);
  EXPECT_EQ(state.prev_x, 100);
}

TEST(CaptureState, NormalGeometryIsKeptWhileMaximisedOrMinimised) {
  WindowState state{1000, 700, 60, 40, 0, 0};
  // After the position come the flags maximised, minimised, visible, decorated and fullscreen. The
  // calls build on one state, so each expected value includes what the earlier ones left.
  captureState(state, {1920, 1080, {0, 0}, true, false, true, true, false}, kAllStateKinds);
  EXPECT_EQ(state, (WindowState{1000, 700, 60, 40, 0, 0, true, true, true, false}));

  captureState(state, {160, 28, {-32000, -32000}, false, true, true, true, false}, kAllStateKinds);
  EXPECT_EQ(state, (WindowState{1000, 700, 60, 40, 0, 0, false, true, true, false}));

  // Unlike followMove, this does not shift the old position: x goes from 60 to 70 while prev_x
  // stays 0.
  captureState(state, {1200, 800, {70, 80}, false, false, true, false, true}, kAllStateKinds);
  EXPECT_EQ(state, (WindowState{1200, 800, 70, 80, 0, 0, false, true, false, true}));

  // A width of 0 is not taken over, yet the visible flag from the same call is.
  captureState(state, {0, 800, {90, 90}, false, false, false, true, false}, kAllStateKinds);
  EXPECT_EQ(state.width, 1200u);
  EXPECT_FALSE(state.visible);
}

// The live maximised flag protects size and position even when that flag itself is not among the
// kinds asked, and it is not stored either. In the second call only the size is asked, so the new
// position and the differing flags are left out.
TEST(CaptureState, OnlyTheKindsAsked) {
  WindowState state{1000, 700, 60, 40, 0, 0};
  captureState(state, {1200, 800, {70, 80}, true, false, false, false, true},
               kStateSize | kStatePosition);
  EXPECT_EQ(state, (WindowState{1000, 700, 60, 40, 0, 0}));
  captureState(state, {1200, 800, {70, 80}, false, false, false, false, true}, kStateSize);
  EXPECT_EQ(state, (WindowState{1200, 800, 60, 40, 0, 0}));
}

// ---- The file on disk: where it is written, how it replaces the last one, and what the next
// start reads from it.

std::string contentsOf(const fs::path& path) {
  // A file that cannot be opened gives an empty string, so the comparison fails without an
  // exception.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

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
    // GLib replaces the six X's to make a unique name, so parallel runs do not share a folder. The
    // returned string is freed when SetUp ends; root_ holds its own copy.
    g_autofree char* root = g_dir_make_tmp("plicora-window-state-XXXXXX", nullptr);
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

  EXPECT_EQ(contentsOf(folder / ".window-state.json"), kSavedFile);
  // Nothing but the file itself: no temporary file is left beside it.
  EXPECT_EQ(namesIn(folder), std::vector<std::string>{".window-state.json"});
  struct stat made {};
  ASSERT_EQ(stat(folder.c_str(), &made), 0);
  // Both missing levels have to be created; the mode is checked on the inner one, which holds the
  // file.
  EXPECT_EQ(made.st_mode & 0777, 0700u);
}

TEST_F(WindowStateFileOnDisk, ReplacesTheLastFileWholeWithoutWritingIntoIt) {
  const fs::path file = root_ / ".window-state.json";
  std::ofstream(file) << "{\"main\": {\"width\": 900}}";
  // A second name for the last file: writing into that file would show through it.
  const fs::path lastFile = root_ / "last-state.json";
  fs::create_hard_link(file, lastFile);

  // The old entry lacks most members and would parse as no entries, so the expected text can come
  // only from the assignment below.
  WindowStateFile states(file.string());
  states.entry("main") = kSaved;
  states.save();

  EXPECT_EQ(contentsOf(file), kSavedFile);
  EXPECT_EQ(contentsOf(lastFile), "{\"main\": {\"width\": 900}}");
}

TEST_F(WindowStateFileOnDisk, IsReadAtTheNextStart) {
  const std::string file = (root_ / ".window-state.json").string();
  {
    WindowStateFile firstStart(file);
    firstStart.entry("main") = kSaved;
    firstStart.save();
  }
  WindowStateFile nextStart(file);
  // Equality covers all members, including the previous position and the flags.
  EXPECT_EQ(nextStart.entry("main"), kSaved);
  EXPECT_EQ(nextStart.path(), file);
}

TEST_F(WindowStateFileOnDisk, AFolderThatCannotBeMadeIsOneLineOnStandardError) {
  std::ofstream(root_ / "config") << "a file where the folder would be";
  const std::string file =
      (root_ / "config" / "app.plicora.windows" / ".window-state.json").string();
  WindowStateFile states(file);
  states.entry("main") = kSaved;
  ::testing::internal::CaptureStderr();
  // Capture starts just before this call, so the expected text is all that save() may print: one
  // line with the path and the system's reason.
  states.save();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "plicora: could not save the window state to " + file + ": Not a directory\n");
  EXPECT_EQ(namesIn(root_), std::vector<std::string>{"config"});
}

}  // namespace
}  // namespace plicora::host
