// The geometry of each window between runs, kept in ".window-state.json": one JSON object keyed
// by window label, each value with width, height, x, y, prev_x, prev_y, maximized, visible,
// decorated, fullscreen, in that order. Sizes and positions are in GTK's window units.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plicora::host {

// The kinds of state that are saved and restored, as bit flags.
enum StateKind : unsigned {
  kStateSize = 0x01,
  kStatePosition = 0x02,
  kStateMaximized = 0x04,
  kStateVisible = 0x08,
  kStateDecorations = 0x10,
  kStateFullscreen = 0x20,
};
// The program follows every kind.
inline constexpr unsigned kAllStateKinds = 0x3F;

struct WindowState {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t prev_x = 0;
  std::int32_t prev_y = 0;
  bool maximized = false;
  bool visible = true;
  bool decorated = true;
  bool fullscreen = false;

  bool operator==(const WindowState&) const = default;
};

using WindowStates = std::map<std::string, WindowState, std::less<>>;

// The states in a file's text. Anything that is not an object of complete, well-typed entries
// (an empty file, "[]", random bytes, a member missing or of the wrong type) gives no states.
WindowStates parseWindowStates(std::string_view text);

// The file's text: two-space indent, members in their fixed order.
std::string formatWindowStates(const WindowStates& states);

// An entry with every size and position 0 and the default flags says nothing about the window.
bool isBlankEntry(const WindowState& state);

struct ScreenArea {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

struct ScreenPoint {
  int x = 0;
  int y = 0;

  bool operator==(const ScreenPoint&) const = default;
};

// Where to move a window being restored: its saved position (the one before maximising when it
// was saved maximised), but only when a corner of the saved rectangle lies on one of
// `monitors`. Nothing means the window keeps its configured placement (centred).
std::optional<ScreenPoint> restoredPosition(const WindowState& state,
                                            const std::vector<ScreenArea>& monitors);

struct WindowSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  bool operator==(const WindowSize&) const = default;
};

// The first window's size, and the smallest size the window may take.
inline constexpr WindowSize kFirstWindowSize{1280, 820};
inline constexpr WindowSize kSmallestWindowSize{980, 620};

// A connected monitor: all of it, and the part that windows may use (without panels and docks).
struct Monitor {
  ScreenArea geometry;
  ScreenArea workArea;
};

// Where and how large a window opens; no position means centred.
struct WindowPlacement {
  WindowSize size;
  std::optional<ScreenPoint> position;

  bool operator==(const WindowPlacement&) const = default;
};

// How a window with the `saved` state (a blank entry for the first window) opens on `monitors`,
// the primary one first. It lands on the monitor that holds a corner of its saved rectangle,
// else on the primary one, and its size is the saved one (the first window's: kFirstWindowSize)
// where that fits the monitor's work area. A width or height larger than the work area becomes
// the work area's less 5 %, never below kSmallestWindowSize, and a restored position (see
// `restoredPosition`) moves so that the window lies on the work area. Without monitors, the
// size is kept and the window centred.
WindowPlacement placeWindow(const WindowState& saved, const std::vector<Monitor>& monitors);

// A followed window moved to `to`: the saved position becomes the previous one. A minimised
// window, or one that did not really move, changes nothing.
void followMove(WindowState& state, ScreenPoint to, bool minimized);

// What a window looks like at the moment it is saved.
struct WindowSnapshot {
  int width = 0;
  int height = 0;
  ScreenPoint position;
  bool maximized = false;
  bool minimized = false;
  bool visible = true;
  bool decorated = true;
  bool fullscreen = false;
};

// Records `snapshot` in `state` for the kinds in `kinds`. Size and position are kept from before
// when the window is maximised or minimised, so that it reopens with its normal geometry; a
// zero width or height is never recorded.
void captureState(WindowState& state, const WindowSnapshot& snapshot, unsigned kinds);

}  // namespace plicora::host
