/*
 * Turns window states into JSON text and back, and works out where a window opens and what is kept
 * of it, without calling GTK. Parsed states go to placeWindow, which picks a monitor, fits the
 * size to its work area and then shifts the position. While the window is open, followMove keeps
 * the current and previous positions, and captureState adds size and flags before
 * formatWindowStates makes the text. For a maximised window the two work together: its normal
 * position survives in prev_x and prev_y.
 */
#include "shell/window_state.h"

#include <algorithm>
#include <limits>

#include <nlohmann/json.hpp>

namespace plicora::host {

namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

std::optional<std::uint32_t> readSize(const Json& entry, const char* name) {
  const auto member = entry.find(name);
  // The parser stores whole numbers without a minus sign as unsigned, so -5 and 1.5 both fail
  // here, as does 4294967296, which the cast would turn into 0.
  if (member == entry.end() || !member->is_number_unsigned() ||
      member->get<std::uint64_t>() > std::numeric_limits<std::uint32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::uint32_t>(member->get<std::uint64_t>());
}

std::optional<std::int32_t> readPosition(const Json& entry, const char* name) {
  const auto member = entry.find(name);
  if (member == entry.end() || !member->is_number_integer()) {
    return std::nullopt;
  }
  // A value such as 18446744073709551615 would read as -1 through int64_t and pass the range
  // check, so unsigned numbers are compared as unsigned.
  if (member->is_number_unsigned()) {
    const auto value = member->get<std::uint64_t>();
    return value > std::numeric_limits<std::int32_t>::max()
               ? std::nullopt
               : std::optional<std::int32_t>(static_cast<std::int32_t>(value));
  }
  const auto value = member->get<std::int64_t>();
  if (value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(value);
}

std::optional<bool> readFlag(const Json& entry, const char* name) {
  const auto member = entry.find(name);
  if (member == entry.end() || !member->is_boolean()) {
    return std::nullopt;
  }
  return member->get<bool>();
}

std::optional<WindowState> readEntry(const Json& entry) {
  if (!entry.is_object()) {
    return std::nullopt;
  }
  const auto width = readSize(entry, "width");
  const auto height = readSize(entry, "height");
  const auto x = readPosition(entry, "x");
  const auto y = readPosition(entry, "y");
  const auto prevX = readPosition(entry, "prev_x");
  const auto prevY = readPosition(entry, "prev_y");
  const auto maximized = readFlag(entry, "maximized");
  const auto visible = readFlag(entry, "visible");
  const auto decorated = readFlag(entry, "decorated");
  const auto fullscreen = readFlag(entry, "fullscreen");
  if (!width || !height || !x || !y || !prevX || !prevY || !maximized || !visible || !decorated ||
      !fullscreen) {
    return std::nullopt;
  }
  // The values are matched by position, so their order must be that of the fields in WindowState.
  return WindowState{*width, *height,    *x,       *y,         *prevX,
                     *prevY, *maximized, *visible, *decorated, *fullscreen};
}

OrderedJson entryJson(const WindowState& state) {
  OrderedJson entry = OrderedJson::object();
  entry["width"] = state.width;
  entry["height"] = state.height;
  entry["x"] = state.x;
  entry["y"] = state.y;
  entry["prev_x"] = state.prev_x;
  entry["prev_y"] = state.prev_y;
  entry["maximized"] = state.maximized;
  entry["visible"] = state.visible;
  entry["decorated"] = state.decorated;
  entry["fullscreen"] = state.fullscreen;
  return entry;
}

bool contains(const ScreenArea& area, long x, long y) {
  return x >= area.x && y >= area.y && x < static_cast<long>(area.x) + area.width &&
         y < static_cast<long>(area.y) + area.height;
}

// The first of `monitors` that holds a corner of the saved rectangle; its far edges are its last
// pixels.
std::optional<std::size_t> monitorHolding(const WindowState& state,
                                          const std::vector<ScreenArea>& monitors) {
  const long left = state.x;
  const long top = state.y;
  const long right = left + static_cast<long>(state.width) - (state.width > 0 ? 1 : 0);
  const long bottom = top + static_cast<long>(state.height) - (state.height > 0 ? 1 : 0);
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    const ScreenArea& monitor = monitors[i];
    if (contains(monitor, left, top) || contains(monitor, right, top) ||
        contains(monitor, left, bottom) || contains(monitor, right, bottom)) {
      return i;
    }
  }
  return std::nullopt;
}

// A length that does not fit the available one becomes the available one less 5 %.
std::uint32_t fitLength(std::uint32_t wanted, int available, std::uint32_t smallest) {
  if (available <= 0 || wanted <= static_cast<std::uint32_t>(available)) {
    return wanted;
  }
  // The minimum wins even over the available length: 900 gives 855, which a smallest length of 980
  // raises to 980.
  return std::max(smallest, static_cast<std::uint32_t>(static_cast<long>(available) * 95 / 100));
}

// The first coordinate from which a window of `length` lies on the area from `start` on, as near
// to `wanted` as that allows.
int bringOnto(int wanted, std::uint32_t length, int start, int available) {
  // An area of 1366 from 0 and a window of 1280 allow 0 to 86, so a wanted 200 becomes 86. A
  // window longer than the area makes `last` smaller than `start`; the max then pins the window to
  // `start` and keeps the bounds of clamp in order.
  const long last = static_cast<long>(start) + available - static_cast<long>(length);
  return static_cast<int>(std::clamp<long>(wanted, start, std::max<long>(start, last)));
}

}  // namespace

WindowStates parseWindowStates(std::string_view text) {
  // The false turns off exceptions: bad text gives a discarded value, which is not an object and
  // so takes the same way out.
  const Json file = Json::parse(text, nullptr, false);
  if (!file.is_object()) {
    return {};
  }
  WindowStates states;
  for (const auto& [label, value] : file.items()) {
    const auto entry = readEntry(value);
    // One bad entry also drops the ones already read.
    if (!entry) {
      return {};
    }
    states.emplace(label, *entry);
  }
  return states;
}

std::string formatWindowStates(const WindowStates& states) {
  OrderedJson file = OrderedJson::object();
  for (const auto& [label, state] : states) {
    file[label] = entryJson(state);
  }
  // The replace handler writes invalid UTF-8 in a label as the replacement character, where the
  // default one would throw.
  return file.dump(2, ' ', false, OrderedJson::error_handler_t::replace);
}

bool isBlankEntry(const WindowState& state) {
  return state == WindowState{};
}

std::optional<ScreenPoint> restoredPosition(const WindowState& state,
                                            const std::vector<ScreenArea>& monitors) {
  if (!monitorHolding(state, monitors)) {
    return std::nullopt;
  }
  return state.maximized ? ScreenPoint{state.prev_x, state.prev_y} : ScreenPoint{state.x, state.y};
}

WindowPlacement placeWindow(const WindowState& saved, const std::vector<Monitor>& monitors) {
  // A single zero length discards both, so a saved 0 by 700 asks for 1280 by 820.
  const WindowSize wanted = saved.width > 0 && saved.height > 0
                                ? WindowSize{saved.width, saved.height}
                                : kFirstWindowSize;
  if (monitors.empty()) {
    return {wanted, std::nullopt};
  }
  std::vector<ScreenArea> geometries;
  for (const Monitor& monitor : monitors) {
    geometries.push_back(monitor.geometry);
  }
  // A blank entry has its corner at 0,0, which lies on a monitor at the origin; without this test
  // a first window would open in that corner instead of centred.
  const std::optional<std::size_t> holding =
      isBlankEntry(saved) ? std::nullopt : monitorHolding(saved, geometries);
  const ScreenArea& area = monitors[holding.value_or(0)].workArea;
  const WindowSize size{fitLength(wanted.width, area.width, kSmallestWindowSize.width),
                        fitLength(wanted.height, area.height, kSmallestWindowSize.height)};
  if (!holding) {
    return {size, std::nullopt};
  }
  // Cannot be empty here: `holding` came from the same corner test on the same state and areas.
  const ScreenPoint position = *restoredPosition(saved, geometries);
  // The fitted size counts here, not the saved one, and a previous position on another monitor is
  // drawn onto this one.
  return {size, ScreenPoint{bringOnto(position.x, size.width, area.x, area.width),
                            bringOnto(position.y, size.height, area.y, area.height)}};
}

void followMove(WindowState& state, ScreenPoint to, bool minimized) {
  // A report of the same place must not pass: it would copy x and y over the previous position and
  // lose the one from before maximising.
  if (minimized || (to.x == state.x && to.y == state.y)) {
    return;
  }
  state.prev_x = state.x;
  state.prev_y = state.y;
  state.x = to.x;
  state.y = to.y;
}

void captureState(WindowState& state, const WindowSnapshot& snapshot, unsigned kinds) {
  // Maximising from 200,100 to 0,0 makes followMove store 0,0 with 200,100 as the previous
  // position; leaving both alone here lets restoredPosition give back 200,100.
  const bool normal = !snapshot.maximized && !snapshot.minimized;
  if (kinds & kStateMaximized) {
    state.maximized = snapshot.maximized;
  }
  if (kinds & kStateFullscreen) {
    state.fullscreen = snapshot.fullscreen;
  }
  if (kinds & kStateDecorations) {
    state.decorated = snapshot.decorated;
  }
  if (kinds & kStateVisible) {
    state.visible = snapshot.visible;
  }
  if ((kinds & kStateSize) && normal && snapshot.width > 0 && snapshot.height > 0) {
    state.width = static_cast<std::uint32_t>(snapshot.width);
    state.height = static_cast<std::uint32_t>(snapshot.height);
  }
  if ((kinds & kStatePosition) && normal) {
    state.x = snapshot.position.x;
    state.y = snapshot.position.y;
  }
}

}  // namespace plicora::host
