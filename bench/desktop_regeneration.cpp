// How quickly the desktop program's preview follows a person: the real main window with the page
// bundled into this program, its bridge and its output address, under whatever display is there
// (xvfb-run in `make bench`).
//
//   plicora-bench-desktop INPUT.pdf [ROUNDS] [--starts N]
//
// The page composes each sheet face on its canvas from the engine's face plan and the source
// pages that its renderer draws once into a bitmap cache. bench/preview-draws.js, run in the page,
// records when a composed face reaches the preview canvas ("face": the face is on the canvas and
// shows at the next frame) and when the page marks the canvas completely drawn, any sharper
// redraw done ("settled"); bench/desktop-timing.js times the bridge's `open_document` and `plan`
// commands. All in the page's clock. The report, each figure with its goal:
// - opening INPUT as a later start hands a file over, 2 s after the page is ready, to its first
//   sheet drawn (goal for the 2000-page input: 600 ms);
// - ROUNDS setting changes (default 20), the paper switched between a4 and letter and the
//   booklet's creep changed in turn, each once the face before is drawn and the canvas has been
//   quiet for a moment: change to the new face on the canvas, median and 95th percentile (goals
//   30 and 60 ms), and settled, median (goal 150 ms). The `median` row's first figure is the
//   change to the new face drawn, as this benchmark has always reported it; the page now asks
//   for the face at once (it used to wait 200 ms, which the figures then left out);
// - the creep slider dragged between 0 and 0.75 pt (creeps that fit the 2000-page input's
//   booklet), an input event every 16 ms for about 2 s: faces composed per second
//   (goal 30) and the last face after the last event (goal 100 ms);
// - the next and the previous sheet (goal 50 ms) and a far sheet, End and Home (goal 200 ms);
// - the web process's resident memory after the first ROUNDS changes, after the dragged slider
//   and the sheet moves, after 480 more changes, and after 100 sheets paged through then (goal:
//   at most 64 MiB more than the first), and the same less the pixels that the page's canvases
//   and bitmaps hold;
// - the GTK main loop's longest block over all of it, taken from a 4 ms timer's ticks (goal
//   16 ms), split by the kernel's statistics into running and waiting for a core;
// - with --starts N, N starts of the program with INPUT on its command line, each in a process
//   of its own timed from before it is started to its first sheet drawn (goal 600 ms);
// - last, the engine alone answering the plans that the page asked for.
#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/program.h"

namespace {

using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr guint kTickMs = 4;
constexpr double kWindowUpSeconds = 2;
// How long the canvas stays quiet before the next step: a person looks at a sheet for a moment.
constexpr double kQuietMs = 500;
constexpr int kLaterChanges = 480;
constexpr int kPagedSheets = 100;
// The slider is dragged between 0 and this creep, in its steps of 0.25 pt.
constexpr double kDragCreepMax = 0.75;

// Goals, ms (memory in MiB).
constexpr double kFaceMedianGoal = 30, kFaceP95Goal = 60, kSettledGoal = 150;
constexpr double kFacesPerSecondGoal = 30, kLastFaceGoal = 100;
constexpr double kNextGoal = 50, kFarGoal = 200;
constexpr double kOpenLargeGoal = 600, kStartGoal = 600;
constexpr double kBlockGoal = 16, kMemoryGoalMiB = 64;

// The longest gap between two ticks of the main loop's timer, less the timer's interval: the
// longest the window could not answer (`longestBlockMs` since the last reset, `overallMs` since
// the timer was added). On a busy machine part of a gap is the main thread waiting for a core:
// the kernel's scheduler statistics of the thread split the longest gap into the thread running
// (`cpuMs`), waiting for a core (`queuedMs`) and the rest (blocked, or sleeping in the loop);
// `ownMs` is the longest gap less its wait for a core, what the program itself kept the loop from.
struct LoopWatch {
  struct Split {
    double ms = 0, cpuMs = 0, queuedMs = 0;
  };
  Clock::time_point lastTick = Clock::now();
  Split lastStat;
  double longestBlockMs = 0;
  Split overall;
  // The gap whose block less its wait for a core is the longest.
  Split own;
  double ownMs = 0;

  // The thread's time on a core and waiting for one so far, ms.
  static Split schedStat() {
    Split split;
    std::ifstream stat("/proc/thread-self/schedstat");
    double runNs = 0, waitNs = 0;
    if (stat >> runNs >> waitNs) {
      split.cpuMs = runNs / 1e6;
      split.queuedMs = waitNs / 1e6;
    }
    return split;
  }
  void reset() {
    lastTick = Clock::now();
    lastStat = schedStat();
    longestBlockMs = 0;
  }
  void start() {
    reset();
    overall = own = {};
    ownMs = 0;
  }
  static gboolean tick(gpointer data) {
    auto& watch = *static_cast<LoopWatch*>(data);
    const auto now = Clock::now();
    const Split stat = schedStat();
    const double block =
        std::chrono::duration<double, std::milli>(now - watch.lastTick).count() - kTickMs;
    const double queued = stat.queuedMs - watch.lastStat.queuedMs;
    watch.longestBlockMs = std::max(watch.longestBlockMs, block);
    if (block > watch.overall.ms) {
      watch.overall = {block, stat.cpuMs - watch.lastStat.cpuMs, queued};
    }
    if (block - queued > watch.ownMs) {
      watch.ownMs = block - queued;
      watch.own = {block, stat.cpuMs - watch.lastStat.cpuMs, queued};
    }
    watch.lastTick = now;
    watch.lastStat = stat;
    return G_SOURCE_CONTINUE;
  }
};

// Turns the main loop until `done` holds; fails after `seconds`.
void turnLoopUntil(const std::function<bool()>& done, double seconds, const char* what) {
  const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (Clock::now() > deadline) {
      std::fprintf(stderr, "plicora-bench-desktop: gave up waiting for %s\n", what);
      std::exit(1);
    }
    g_main_context_iteration(nullptr, TRUE);
  }
}

// Turns the main loop for that long.
void turnLoopFor(double seconds) {
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  turnLoopUntil([&] { return Clock::now() >= end; }, seconds + 1, "a pause");
}

void onEvaluated(GObject* view, GAsyncResult* result, gpointer data) {
  auto& answer = *static_cast<std::optional<std::string>*>(data);
  g_autoptr(GError) error = nullptr;
  g_autoptr(JSCValue) value =
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (value == nullptr) {
    std::fprintf(stderr, "plicora-bench-desktop: the page failed a script: %s\n", error->message);
    std::exit(1);
  }
  g_autofree char* text = jsc_value_to_json(value, 0);
  answer = text ? text : "null";
}

// The JSON value of `script` evaluated in the page of `view`.
Json evaluate(WebKitWebView* view, const std::string& script) {
  std::optional<std::string> answer;
  webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr,
                                      onEvaluated, &answer);
  turnLoopUntil([&] { return answer.has_value(); }, 60, "a script's answer");
  return Json::parse(*answer);
}

// Polls the page every 20 ms until `condition` (a script) is true.
void waitInPage(WebKitWebView* view, const std::string& condition, const char* what,
                double seconds = 120) {
  const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
  while (!evaluate(view, condition).get<bool>()) {
    if (Clock::now() > deadline) {
      std::fprintf(stderr, "plicora-bench-desktop: gave up waiting for %s\n", what);
      std::exit(1);
    }
    turnLoopFor(0.02);
  }
}

// A script of the benchmarks' own, beside this source.
std::string benchScript(const char* name) {
  g_autofree char* path = g_build_filename(PLICORA_BENCH_DIR, name, nullptr);
  g_autofree char* text = nullptr;
  g_autoptr(GError) error = nullptr;
  if (!g_file_get_contents(path, &text, nullptr, &error)) {
    std::fprintf(stderr, "plicora-bench-desktop: %s\n", error->message);
    std::exit(1);
  }
  return text;
}

std::string number(double value) {
  std::ostringstream text;
  text.precision(17);
  text << value;
  return text.str();
}

// Waits until the canvas has been marked drawn after the page's moment `after` and has been
// quiet for kQuietMs; answers the figures since `after` (visible, settled, face).
Json settleAfter(WebKitWebView* view, double after, const char* what) {
  waitInPage(view, "window.__bench.settled(" + number(after) + ", " + number(kQuietMs) + ")", what);
  return evaluate(view, "window.__bench.since(" + number(after) + ")");
}

double median(std::vector<double> values) {
  if (values.empty()) {
    return NAN;
  }
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The value below which 95 % of the values lie (nearest rank).
double p95(std::vector<double> values) {
  if (values.empty()) {
    return NAN;
  }
  std::sort(values.begin(), values.end());
  const size_t rank = static_cast<size_t>(std::ceil(0.95 * values.size()));
  return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
}

const char* verdict(double figure, double goal) {
  return figure <= goal ? "met" : "MISSED";
}

double numberOr(const Json& value, double otherwise = NAN) {
  return value.is_number() ? value.get<double>() : otherwise;
}

// The resident memory (VmRSS, MiB) of the web process that this process started: its descendant
// named WebKitWebProcess.
double webProcessMiB() {
  std::map<long, long> parents;
  std::map<long, std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.empty() || !std::isdigit(static_cast<unsigned char>(name[0]))) {
      continue;
    }
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) {
      continue;
    }
    const auto open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) {
      continue;
    }
    std::istringstream rest(line.substr(close + 2));
    char state;
    long parent = 0;
    rest >> state >> parent;
    const long pid = std::stol(name);
    parents[pid] = parent;
    names[pid] = line.substr(open + 1, close - open - 1);
  }
  const long self = getpid();
  for (const auto& [pid, name] : names) {
    if (name.rfind("WebKitWebProces", 0) != 0) {
      continue;
    }
    for (long up = parents[pid]; up > 1; up = parents.count(up) ? parents[up] : 0) {
      if (up != self) {
        continue;
      }
      std::ifstream status("/proc/" + std::to_string(pid) + "/status");
      std::string field;
      while (status >> field) {
        if (field == "VmRSS:") {
          double kilobytes = 0;
          status >> kilobytes;
          return kilobytes / 1024;
        }
      }
    }
  }
  return NAN;
}

struct Change {
  std::string what;
  double face, plan, settled, block;
};

void printChange(const std::string& label, const std::string& what, double face, double plan,
                 double settled, double block) {
  std::printf("  %-7s %-11s %7.0f %7.0f %8.0f %6.0f\n", label.c_str(), what.c_str(), face, plan,
              settled, block);
}

struct Bench {
  std::string input;
  int rounds = 20;
  int starts = 0;
  std::unique_ptr<plicora::host::Program> program;
  LoopWatch watch;
  std::vector<Json> plans;
};

// The engine alone answering the plans that the page asked for, from the input read once in this
// process as the host reads it: the first (which reads the pages' boxes) and the median of the
// rest, ms.
void timeEngineAlone(const std::string& input, const std::vector<Json>& asked) {
  g_autofree char* text = nullptr;
  gsize size = 0;
  g_autoptr(GError) error = nullptr;
  if (asked.empty() || !g_file_get_contents(input.c_str(), &text, &size, &error)) {
    return;
  }
  const auto bytes = reinterpret_cast<const std::uint8_t*>(text);
  plicora::KeptSource source(plicora::shareBytes(plicora::Bytes(bytes, bytes + size)));
  // A plan that the engine refuses (as it refuses the page) is timed all the same.
  auto timePlan = [&](const Json& args) {
    const auto start = Clock::now();
    try {
      plicora::planFacesJson(source, args).dump();
    } catch (const std::exception&) {
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  };
  const double first = timePlan(asked[0]);
  std::vector<double> times;
  for (size_t i = 1; i < asked.size(); ++i) {
    times.push_back(timePlan(asked[i]));
  }
  std::printf(
      "The engine alone, the page's %zu plans as JSON: %.1f ms the first time, then %.2f ms "
      "(median), %.2f ms (95th percentile)\n",
      asked.size(), first, median(times), p95(times));
}

// The time through the bridge of the first plan command sent after the page's moment `after`.
double planSpan(WebKitWebView* view, double after) {
  const Json commands = evaluate(view, "window.__benchCommands(" + number(after) + ")");
  double span = NAN;
  for (const Json& command : commands) {
    if (command["command"] != "plan") {
      continue;
    }
    if (std::isnan(span) && command["answered"].get<double>() > 0) {
      span = command["answered"].get<double>() - command["sent"].get<double>();
    }
  }
  return span;
}

void openDocument(Bench& bench, const plicora::host::MainWindow& window) {
  WebKitWebView* view = window.view();
  waitInPage(view,
             "document.readyState === 'complete' && typeof window.__plicoraDispatch === 'function'",
             "the page");
  evaluate(view, benchScript("preview-draws.js"));
  evaluate(view, benchScript("desktop-timing.js"));
  // A person opens a document in a window that has been up for a moment.
  turnLoopFor(kWindowUpSeconds);
  bench.watch.reset();
  const double start = evaluate(view, "performance.now()").get<double>();
  window.events().emit("open-files", Json::array({bench.input}));
  const Json figures = settleAfter(view, start, "the first sheet");
  const Json commands = evaluate(view, "window.__benchCommands(" + number(start) + ")");
  double opening = NAN, plan = NAN;
  for (const Json& command : commands) {
    const double span = command["answered"].get<double>() - command["sent"].get<double>();
    if (command["command"] == "open_document" && std::isnan(opening)) {
      opening = span;
    } else if (command["command"] == "plan" && std::isnan(plan)) {
      plan = span;
    }
  }
  const double settled = numberOr(figures["settled"]);
  std::printf(
      "Opening to the first sheet: on the canvas %.0f ms, drawn (settled) %.0f ms (open_document "
      "%.0f, first plan %.0f); goal for the 2000-page input <= %.0f ms: %s; main loop's longest "
      "block %.0f ms\n\n",
      numberOr(figures["visible"]), settled, opening, plan, kOpenLargeGoal,
      verdict(settled, kOpenLargeGoal), bench.watch.longestBlockMs);
}

// The moment of the page's change number `index`: the paper (a4 and letter in turn) or the
// creep, alternately.
double makeChange(WebKitWebView* view, int index, std::string& what) {
  static const double creeps[] = {0.25, 0.5, 0.75, 0.5, 0};
  if (index % 2 == 0) {
    what = index % 4 == 0 ? "paper a4" : "paper letter";
    return evaluate(view, std::string("window.__bench.change('paper', '") +
                              (index % 4 == 0 ? "a4" : "letter") + "', 'change')")
        .get<double>();
  }
  const double creep = creeps[(index / 2) % 5];
  what = "creep " + number(creep);
  return evaluate(view, "window.__bench.change('creep', " + number(creep) + ", 'input')")
      .get<double>();
}

void changes(Bench& bench, WebKitWebView* view) {
  std::printf("Setting change to the new face (ms; the page asks at once, no debounce):\n");
  std::printf("  %-7s %-11s %7s %7s %8s %6s\n", "round", "change", "face", "plan", "settled",
              "block");
  std::vector<double> faces, plans, settles, blocks;
  for (int round = 0; round < bench.rounds; ++round) {
    bench.watch.reset();
    std::string what;
    const double at = makeChange(view, round, what);
    const Json figures = settleAfter(view, at, "the new face");
    const double plan = planSpan(view, at);
    faces.push_back(numberOr(figures["visible"]));
    plans.push_back(plan);
    settles.push_back(numberOr(figures["settled"]));
    blocks.push_back(bench.watch.longestBlockMs);
    printChange(std::to_string(round + 1), what, faces.back(), plan, settles.back(), blocks.back());
  }
  printChange("median", "", median(faces), median(plans), median(settles), median(blocks));
  printChange("p95", "", p95(faces), p95(plans), p95(settles), p95(blocks));
  std::printf(
      "  goals: face median <= %.0f ms: %s; face p95 <= %.0f ms: %s; settled median <= %.0f ms: "
      "%s\n\n",
      kFaceMedianGoal, verdict(median(faces), kFaceMedianGoal), kFaceP95Goal,
      verdict(p95(faces), kFaceP95Goal), kSettledGoal, verdict(median(settles), kSettledGoal));
}

gboolean wakeUp(gpointer) {
  return G_SOURCE_REMOVE;
}

// Turns the main loop until the moment `until`.
void turnLoopUntilMoment(Clock::time_point until) {
  while (Clock::now() < until) {
    const auto left = std::chrono::duration<double, std::milli>(until - Clock::now()).count();
    g_timeout_add(std::max<guint>(1, static_cast<guint>(left)), wakeUp, nullptr);
    g_main_context_iteration(nullptr, TRUE);
  }
}

// The creep slider dragged back and forth: a step sent to the page every 16 ms for 2 s, from the
// main loop as the window passes a person's input on, whether the page is busy or not.
void drag(Bench& bench, WebKitWebView* view) {
  bench.watch.reset();
  std::vector<double> values;
  for (double creep = 0; creep <= kDragCreepMax; creep += 0.25) {
    values.push_back(creep);
  }
  evaluate(view, "window.__bench.startDrag()");
  const int steps = 2000 / 16 + 1;
  const auto start = Clock::now();
  for (int step = 0; step < steps; ++step) {
    turnLoopUntilMoment(start + std::chrono::milliseconds(16 * step));
    const int cycle = 2 * static_cast<int>(values.size()) - 2;
    const int at = step % cycle;
    const double value = values[at < static_cast<int>(values.size()) ? at : cycle - at];
    const std::string script = "window.__bench.dragStep('creep', " + number(value) + ", " +
                               number(g_get_real_time() / 1000.0) + ")";
    webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr,
                                        nullptr, nullptr);
  }
  waitInPage(view, "window.__bench.drag.handled.length === " + std::to_string(steps),
             "the drag's last step");
  const double lastSent = evaluate(view, "window.__bench.drag.sent.at(-1)").get<double>();
  waitInPage(view, "window.__bench.settled(" + number(lastSent) + ", " + number(kQuietMs) + ")",
             "the dragged face");
  const Json figures = evaluate(view, "window.__bench.dragFigures()");
  const double perSecond = numberOr(figures["perSecond"]);
  const double lastDelay = numberOr(figures["lastDelay"]);
  std::printf(
      "Creep slider dragged (0 to %.2f pt): %d steps sent in %.0f ms, %d faces composed "
      "meanwhile: %.1f per second (goal >= %.0f: %s); the last face %.0f ms after the last step "
      "sent (goal <= %.0f ms: %s), the last step handled after %.0f ms, marked drawn after %.0f "
      "ms; main loop's longest block %.0f ms\n\n",
      kDragCreepMax, figures["events"].get<int>(), numberOr(figures["spanMs"]),
      figures["faces"].get<int>(), perSecond, kFacesPerSecondGoal,
      perSecond >= kFacesPerSecondGoal ? "met" : "MISSED", lastDelay, kLastFaceGoal,
      verdict(lastDelay, kLastFaceGoal), numberOr(figures["lastHandledDelay"]),
      numberOr(figures["lastMarkDelay"]), bench.watch.longestBlockMs);
}

// Moves through sheets, each move once the sheet before is drawn and the canvas has been quiet.
void moves(Bench& bench, WebKitWebView* view, const std::vector<std::string>& steps,
           const char* title, double goal) {
  bench.watch.reset();
  std::vector<double> faces, settles;
  std::string shown, each;
  for (const std::string& step : steps) {
    const double at =
        evaluate(view, step == "End" || step == "Home" ? "window.__bench.key('" + step + "')"
                                                       : "window.__bench.click('" + step + "')")
            .get<double>();
    const Json figures = settleAfter(view, at, title);
    faces.push_back(numberOr(figures["visible"]));
    settles.push_back(numberOr(figures["settled"]));
    shown += " " + figures["face"].get<std::string>();
    each += " " + std::to_string(std::lround(faces.back()));
  }
  std::printf(
      "%s (%zu moves, faces%s): on the canvas each%s ms; median %.0f ms, largest %.0f ms (goal "
      "<= %.0f ms: median %s, largest %s); settled median %.0f ms; main loop's longest block "
      "%.0f ms\n",
      title, steps.size(), shown.c_str(), each.c_str(), median(faces),
      *std::max_element(faces.begin(), faces.end()), goal, verdict(median(faces), goal),
      verdict(*std::max_element(faces.begin(), faces.end()), goal), median(settles),
      bench.watch.longestBlockMs);
}

// The figures of a series run inside the page: `key` of window.__bench, `field` of its figures.
std::vector<double> seriesFigures(WebKitWebView* view, const char* key, const char* field) {
  const Json values =
      evaluate(view, std::string("window.__bench.") + key + ".figures.map((f) => f." + field + ")");
  std::vector<double> figures;
  for (const Json& value : values) {
    if (value.is_number()) {
      figures.push_back(value.get<double>());
    }
  }
  return figures;
}

// The web process's resident memory and what of it the page's canvases and bitmaps hold (the
// bitmap cache's pages and the preview), MiB.
struct Memory {
  double resident, canvases;
};

Memory memoryNow(WebKitWebView* view) {
  return {webProcessMiB(), evaluate(view, "window.__bench.canvasMiB()").get<double>()};
}

void longRun(Bench& bench, WebKitWebView* view, const Memory& before) {
  const double memoryBefore = before.resident;
  // After the dragged slider and the sheet moves, before the changes.
  const double memoryMoved = webProcessMiB();
  bench.watch.reset();
  evaluate(view, "window.__bench.startChanges(" + std::to_string(kLaterChanges) +
                     ", [0.25, 0.5, 0.75, 0.5, 0])");
  waitInPage(view, "window.__bench.series.done", "the changes", 900);
  const std::vector<double> faces = seriesFigures(view, "series", "visible");
  const std::vector<double> settles = seriesFigures(view, "series", "settled");
  const int failed = evaluate(view, "window.__bench.series.failed").get<int>();
  const double memoryChanged = webProcessMiB();
  evaluate(view, "window.__bench.startPaging(" + std::to_string(kPagedSheets) + ")");
  waitInPage(view, "window.__bench.paging.done", "the paging", 900);
  const std::vector<double> paged = seriesFigures(view, "paging", "visible");
  const int pagingFailed = evaluate(view, "window.__bench.paging.failed").get<int>();
  turnLoopFor(1);
  const Memory after = memoryNow(view);
  const double memoryAfter = after.resident;
  std::printf(
      "%d more changes in a row (each once the face before is drawn; %d not drawn): face median "
      "%.0f ms, p95 %.0f ms; settled median %.0f ms\n",
      kLaterChanges, failed, median(faces), p95(faces), median(settles));
  std::printf(
      "Then %d sheets paged through (%d not drawn): on the canvas median %.0f ms, p95 %.0f ms; "
      "main loop's longest block %.0f ms\n",
      kPagedSheets, pagingFailed, median(paged), p95(paged), bench.watch.longestBlockMs);
  std::printf(
      "Web process resident memory: %.0f MiB after the first %d changes, %.0f MiB after the "
      "dragged slider and the sheet moves, %.0f MiB after %d changes, %.0f MiB after them and %d "
      "sheets: %+.0f MiB (goal <= %.0f MiB more: %s)\n",
      memoryBefore, bench.rounds, memoryMoved, memoryChanged, bench.rounds + kLaterChanges,
      memoryAfter, kPagedSheets, memoryAfter - memoryBefore, kMemoryGoalMiB,
      verdict(memoryAfter - memoryBefore, kMemoryGoalMiB));
  const double withoutCanvases = memoryAfter - after.canvases - (memoryBefore - before.canvases);
  std::printf(
      "  of which the page's canvases and bitmaps (the bitmap cache's pages and the preview) hold "
      "%.0f MiB after the first %d changes and %.0f MiB at the end; without them: %+.0f MiB (goal "
      "<= %.0f MiB more: %s)\n\n",
      before.canvases, bench.rounds, after.canvases, withoutCanvases, kMemoryGoalMiB,
      verdict(withoutCanvases, kMemoryGoalMiB));
}

// The plans that the page asked for, as the engine takes them.
void collectPlans(Bench& bench, WebKitWebView* view) {
  for (const Json& plan : evaluate(view, "window.__benchPlanArgs()")) {
    bench.plans.push_back(plan);
  }
}

void onActivate(GtkApplication* app, gpointer data) {
  auto& bench = *static_cast<Bench*>(data);
  bench.program =
      std::make_unique<plicora::host::Program>(app, std::vector<std::string>{"plicora"});
  bench.program->openMainWindow();
  const plicora::host::MainWindow& window = *bench.program->mainWindow();
  // The page's console would mix with the report.
  webkit_settings_set_enable_write_console_messages_to_stdout(
      webkit_web_view_get_settings(window.view()), FALSE);
  bench.watch.start();
  g_timeout_add(kTickMs, LoopWatch::tick, &bench.watch);
  WebKitWebView* view = window.view();
  openDocument(bench, window);
  changes(bench, view);
  const Memory memoryBefore = memoryNow(view);
  drag(bench, view);
  moves(bench, view,
        {"next-sheet", "next-sheet", "next-sheet", "next-sheet", "next-sheet", "prev-sheet",
         "prev-sheet", "prev-sheet", "prev-sheet", "prev-sheet"},
        "Next and previous sheet", kNextGoal);
  moves(bench, view, {"End", "Home", "End", "Home", "End", "Home"}, "Far sheet (End, Home)",
        kFarGoal);
  std::printf("\n");
  longRun(bench, view, memoryBefore);
  const LoopWatch::Split& longest = bench.watch.overall;
  std::printf(
      "GTK main loop's longest block over all of the above: %.0f ms (goal <= %.0f ms: %s), of "
      "which its thread ran %.0f ms and waited %.0f ms for a core; the longest block less its "
      "wait for a core: %.0f ms (%s), a block of %.0f ms in which the thread ran %.0f ms\n",
      longest.ms, kBlockGoal, verdict(longest.ms, kBlockGoal), longest.cpuMs, longest.queuedMs,
      bench.watch.ownMs, verdict(bench.watch.ownMs, kBlockGoal), bench.watch.own.ms,
      bench.watch.own.cpuMs);
  collectPlans(bench, view);
  bench.program.reset();
}

// The program's settings, presets and recent files go to a folder of the run's own.
std::filesystem::path useFreshUserFolders() {
  g_autofree char* folder = g_dir_make_tmp("plicora-bench-XXXXXX", nullptr);
  for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
    g_setenv(name, folder, TRUE);
  }
  return folder;
}

// ---- A start with the input on the command line, in a process of its own ----

struct Start {
  std::string input;
  double startedAtMs = 0;  // wall clock, ms since the epoch, before this process was started
  std::unique_ptr<plicora::host::Program> program;
};

// Prints "start FACE SETTLED": ms from before the process was started to the first face on the
// canvas and to the canvas marked drawn.
void onStartActivate(GtkApplication* app, gpointer data) {
  auto& start = *static_cast<Start*>(data);
  start.program = std::make_unique<plicora::host::Program>(
      app, std::vector<std::string>{"plicora", start.input});
  start.program->openMainWindow();
  WebKitWebView* view = start.program->mainWindow()->view();
  webkit_settings_set_enable_write_console_messages_to_stdout(webkit_web_view_get_settings(view),
                                                              FALSE);
  // Watches the canvas from the page's first script on: the page is still loading.
  const std::string watcher = benchScript("preview-draws.js");
  g_autoptr(WebKitUserScript) script =
      webkit_user_script_new(watcher.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(view), script);
  waitInPage(view, "!!window.__previewDraws && window.__previewDraws.marks.length > 0",
             "the first sheet");
  const Json moments = evaluate(
      view,
      "[performance.timeOrigin + window.__previewDraws.presents[0].end, performance.timeOrigin + "
      "window.__previewDraws.marks[0].at]");
  std::printf("start %.1f %.1f\n", moments[0].get<double>() - start.startedAtMs,
              moments[1].get<double>() - start.startedAtMs);
  std::fflush(stdout);
  start.program.reset();
}

int runStart(const std::string& input, double startedAtMs) {
  const std::filesystem::path userFolder = useFreshUserFolders();
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "plicora-bench-desktop: needs a display\n");
    return 1;
  }
  Start start{input, startedAtMs, nullptr};
  g_autoptr(GtkApplication) app =
      gtk_application_new("app.plicora.bench.start", G_APPLICATION_NON_UNIQUE);
  g_signal_connect(app, "activate", G_CALLBACK(onStartActivate), &start);
  const int status = g_application_run(G_APPLICATION(app), 0, nullptr);
  std::error_code ignored;
  std::filesystem::remove_all(userFolder, ignored);
  return status;
}

// Starts this program `count` times, one after the other, as the desktop program started with
// the input on its command line, and reports the median of their times to the first sheet.
void timeStarts(const char* self, const std::string& input, int count) {
  std::vector<double> faces, settles;
  for (int i = 0; i < count; ++i) {
    const std::string startedAt = number(g_get_real_time() / 1000.0);
    const char* argv[] = {self, "--start-child", startedAt.c_str(), input.c_str(), nullptr};
    g_autofree char* out = nullptr;
    g_autoptr(GError) error = nullptr;
    int status = 0;
    if (!g_spawn_sync(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_STDERR_TO_DEV_NULL,
                      nullptr, nullptr, &out, nullptr, &status, &error)) {
      std::fprintf(stderr, "plicora-bench-desktop: %s\n", error->message);
      return;
    }
    double face = NAN, settled = NAN;
    if (out == nullptr || std::sscanf(out, "start %lf %lf", &face, &settled) != 2) {
      std::fprintf(stderr, "plicora-bench-desktop: a start reported nothing\n");
      continue;
    }
    faces.push_back(face);
    settles.push_back(settled);
    // A person starts the program again after a moment.
    g_usleep(500 * 1000);
  }
  std::string each;
  for (double settled : settles) {
    each += " " + std::to_string(static_cast<int>(std::lround(settled)));
  }
  std::printf(
      "Started with the document on the command line, %zu starts, to the first sheet: on the "
      "canvas median %.0f ms, drawn (settled) median %.0f ms (each:%s); goal <= %.0f ms: %s\n\n",
      settles.size(), median(faces), median(settles), each.c_str(), kStartGoal,
      verdict(median(settles), kStartGoal));
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (argc == 4 && std::strcmp(argv[1], "--start-child") == 0) {
    return runStart(std::filesystem::absolute(argv[3]).string(), std::atof(argv[2]));
  }
  Bench bench;
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--starts") == 0 && i + 1 < argc) {
      bench.starts = std::atoi(argv[++i]);
    } else {
      positional.push_back(argv[i]);
    }
  }
  if (positional.empty()) {
    std::fprintf(stderr, "usage: plicora-bench-desktop INPUT.pdf [ROUNDS] [--starts N]\n");
    return 2;
  }
  bench.input = std::filesystem::absolute(positional[0]).string();
  if (positional.size() > 1) {
    bench.rounds = std::max(2, std::atoi(positional[1].c_str()));
  }
  if (bench.starts > 0) {
    timeStarts(argv[0], bench.input, bench.starts);
  }
  const std::filesystem::path userFolder = useFreshUserFolders();
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "plicora-bench-desktop: needs a display\n");
    return 1;
  }
  g_autoptr(GtkApplication) app =
      gtk_application_new("app.plicora.bench", G_APPLICATION_NON_UNIQUE);
  g_signal_connect(app, "activate", G_CALLBACK(onActivate), &bench);
  const int status = g_application_run(G_APPLICATION(app), 0, nullptr);
  if (!bench.plans.empty()) {
    timeEngineAlone(bench.input, bench.plans);
  }
  std::error_code ignored;
  std::filesystem::remove_all(userFolder, ignored);
  return status;
}
