// How long the desktop program takes, after a setting changes, to show the new sheet: the real
// main window with the page bundled into this program, its bridge and its output address, under
// whatever display is there (xvfb-run in `make bench`).
//
//   plicora-bench-desktop INPUT.pdf [ROUNDS]
//
// The document is opened like a second start's file. Each round then switches the paper between
// a4 and letter and records, in the page's clock: the change; the page's engine command for the
// whole output (sent after the 200 ms debounce, which every figure leaves out) and its answer;
// the first drawing call on the preview canvas after the answer (the preview has opened the new
// output through the output address and fetched the sheet); and the last drawing call (the sheet
// is drawn). Where the page shows the sheet face made alone first, the last drawing call before
// the whole output is asked for marks that face drawn. A 10 ms timer on the main loop records
// the longest gap between its ticks during the round: how long the window could not answer.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/program.h"

namespace {

using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr double kDebounceMs = 200;
constexpr double kQuietMs = 750;
constexpr guint kTickMs = 10;

// Runs in the page once it has loaded: times every engine command through the bridge. The
// handler's prototype is changed, not the handler: the page may be handed a fresh handler object
// for each command.
constexpr const char* kBridgeTiming = R"JS(
(() => {
  const requests = [];
  window.__imposeRequests = requests;
  const handler = Object.getPrototypeOf(window.webkit.messageHandlers.plicora);
  const post = handler.postMessage;
  handler.postMessage = async function (message) {
    if (message?.command !== 'impose') return post.call(this, message);
    const request = { sent: performance.now(), drawnBefore: window.__previewDraws.last };
    requests.push(request);
    try {
      return await post.call(this, message);
    } finally {
      request.answered = performance.now();
      window.__previewDraws.restart();
    }
  };
  return true;
})()
)JS";

// The longest gap between two ticks of the main loop's timer since the last reset.
struct LoopWatch {
  Clock::time_point lastTick = Clock::now();
  double longestGapMs = 0;

  void reset() {
    lastTick = Clock::now();
    longestGapMs = 0;
  }
  static gboolean tick(gpointer data) {
    auto& watch = *static_cast<LoopWatch*>(data);
    const auto now = Clock::now();
    const double gap = std::chrono::duration<double, std::milli>(now - watch.lastTick).count();
    watch.longestGapMs = std::max(watch.longestGapMs, gap);
    watch.lastTick = now;
    return G_SOURCE_CONTINUE;
  }
};

struct Round {
  double total, page, engine, open, drawing, longestGapMs;
  // The face made alone drawn; zero where the page waits for the whole output.
  double face;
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
  turnLoopUntil([&] { return answer.has_value(); }, 30, "a script's answer");
  return Json::parse(*answer);
}

// Polls the page every 50 ms until `condition` (a script) is true.
void waitInPage(WebKitWebView* view, const std::string& condition, const char* what) {
  bool met = false;
  auto poll = [&] {
    met = evaluate(view, condition).get<bool>();
    return met;
  };
  const auto deadline = Clock::now() + std::chrono::seconds(120);
  while (!poll()) {
    if (Clock::now() > deadline) {
      std::fprintf(stderr, "plicora-bench-desktop: gave up waiting for %s\n", what);
      std::exit(1);
    }
    auto pause = Clock::now() + std::chrono::milliseconds(50);
    turnLoopUntil([&] { return Clock::now() >= pause; }, 1, "a pause");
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

// The preview canvas was drawn on after the page's moment `after` and has been quiet since.
void waitForSheetDrawn(WebKitWebView* view, double after) {
  waitInPage(view,
             "(() => { const r = window.__imposeRequests.at(-1), d = window.__previewDraws.last;"
             " return r?.sent > " +
                 std::to_string(after) + " && d > r.answered && performance.now() - d > " +
                 std::to_string(kQuietMs) + "; })()",
             "the new sheet");
}

Round regenerate(WebKitWebView* view, const char* paper, LoopWatch& watch) {
  watch.reset();
  const double changed =
      evaluate(view, std::string("(() => { const s = document.getElementById('paper');") +
                         " s.value = '" + paper + "'; const at = performance.now();" +
                         " s.dispatchEvent(new Event('change', { bubbles: true }));" +
                         " return at; })()")
          .get<double>();
  waitForSheetDrawn(view, changed);
  const Json times = evaluate(view,
                              "(() => { const { sent, answered, drawnBefore } ="
                              " window.__imposeRequests.at(-1);"
                              " const { first, last } = window.__previewDraws;"
                              " return { sent, answered, drawnBefore, firstDraw: first,"
                              " lastDraw: last }; })()");
  const double sent = times["sent"], answered = times["answered"];
  const double drawnBefore = times["drawnBefore"];
  const double firstDraw = times["firstDraw"], lastDraw = times["lastDraw"];
  return {lastDraw - changed - kDebounceMs,
          sent - changed - kDebounceMs,
          answered - sent,
          firstDraw - answered,
          lastDraw - firstDraw,
          watch.longestGapMs,
          drawnBefore > changed + kDebounceMs ? drawnBefore - changed - kDebounceMs : 0};
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void printRow(const std::string& label, const Round& round) {
  std::printf("  %-7s%9.0f%9.0f%9.0f%9.0f%9.0f%9.0f%10.0f\n", label.c_str(), round.face,
              round.total, round.page, round.engine, round.open, round.drawing, round.longestGapMs);
}

void printReport(const std::vector<Round>& rounds) {
  std::printf("Setting change to new sheet drawn (ms, without the 200 ms debounce):\n");
  std::printf("  %-7s%9s%9s%9s%9s%9s%9s%10s\n", "round", "face", "total", "page", "engine", "open",
              "drawing", "loop gap");
  for (size_t i = 0; i < rounds.size(); ++i) {
    printRow(std::to_string(i + 1), rounds[i]);
  }
  auto middle = [&](double Round::*part) {
    std::vector<double> values;
    for (const Round& round : rounds) {
      values.push_back(round.*part);
    }
    return median(values);
  };
  printRow("median", {middle(&Round::total), middle(&Round::page), middle(&Round::engine),
                      middle(&Round::open), middle(&Round::drawing), middle(&Round::longestGapMs),
                      middle(&Round::face)});
}

struct Bench {
  std::string input;
  int rounds = 7;
  std::unique_ptr<plicora::host::Program> program;
  LoopWatch watch;
};

void openDocument(const Bench& bench, const plicora::host::MainWindow& window) {
  WebKitWebView* view = window.view();
  waitInPage(view,
             "document.readyState === 'complete' && typeof window.__plicoraDispatch === 'function'",
             "the page");
  evaluate(view, benchScript("preview-draws.js"));
  evaluate(view, kBridgeTiming);
  window.events().emit("open-files", Json::array({bench.input}));
  waitForSheetDrawn(view, 0);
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
  g_timeout_add(kTickMs, LoopWatch::tick, &bench.watch);
  openDocument(bench, window);
  std::vector<Round> rounds;
  for (int round = 0; round < bench.rounds; ++round) {
    rounds.push_back(regenerate(window.view(), round % 2 ? "letter" : "a4", bench.watch));
  }
  printReport(rounds);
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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: plicora-bench-desktop INPUT.pdf [ROUNDS]\n");
    return 2;
  }
  const std::filesystem::path userFolder = useFreshUserFolders();
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "plicora-bench-desktop: needs a display\n");
    return 1;
  }
  Bench bench;
  bench.input = std::filesystem::absolute(argv[1]).string();
  bench.rounds = argc > 2 ? std::atoi(argv[2]) : 7;
  g_autoptr(GtkApplication) app =
      gtk_application_new("app.plicora.bench", G_APPLICATION_NON_UNIQUE);
  g_signal_connect(app, "activate", G_CALLBACK(onActivate), &bench);
  const int status = g_application_run(G_APPLICATION(app), 0, nullptr);
  std::error_code ignored;
  std::filesystem::remove_all(userFolder, ignored);
  return status;
}
