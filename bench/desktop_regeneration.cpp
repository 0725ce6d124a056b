// How long the desktop program takes to show the first sheet of an opened document, and after a
// setting changes to show the new sheet: the real main window with the page bundled into this
// program, its bridge and its output address, under whatever display is there (xvfb-run in
// `make bench`).
//
//   plicora-bench-desktop INPUT.pdf [ROUNDS]
//
// The document is opened like a second start's file, 2 s after the page is ready; the report gives
// the time to its first sheet drawn. Each round then switches the paper between a4 and letter and
// records, in the page's clock and without the 200 ms debounce: where the page shows the sheet face
// made alone first, that face drawn, split into the engine command through the bridge, reading the
// face's PDF at the output address, the renderer opening it (up to its first drawing call) and
// drawing it (with the fonts handed to the web view); then the whole output drawn, its engine
// command, its opening and its drawing. A 10 ms timer on the main loop records the longest gap
// between its ticks during the round: how long the window could not answer. Further rounds change
// the paper twice, the second time as soon as the first change's face is drawn, while its whole
// output is being made; last, the engine alone makes the same faces from the input read in this
// process.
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
constexpr double kWindowUpSeconds = 2;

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

// How a sheet face made alone reached the canvas (ms): from the change or the opening to the
// face drawn; the engine command through the bridge; reading the face's PDF; the renderer opening
// it up to its first drawing call; the drawing, and the fonts handed to the web view meanwhile.
struct FaceSpans {
  double drawn = 0, engine = 0, read = 0, open = 0, drawing = 0, fonts = 0;
};

struct Round {
  FaceSpans face;
  // The change to the whole output drawn; the whole output's engine command, its opening up to
  // the first drawing call and its drawing.
  double total, engine, open, drawing, longestGapMs;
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
  while (Clock::now() < end) {
    if (!g_main_context_iteration(nullptr, FALSE)) {
      g_usleep(2000);
    }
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

// The whole output asked for after the page's moment `after` has been drawn and the preview
// canvas has been quiet since.
void waitForSheetDrawn(WebKitWebView* view, double after) {
  waitInPage(view,
             "window.__benchDrawn(" + std::to_string(after) + ", " + std::to_string(kQuietMs) + ")",
             "the new sheet");
}

// The page's spans of the regeneration or opening begun after its moment `after`, ms.
Json spansSince(WebKitWebView* view, double after) {
  return evaluate(view, "window.__benchSpans(" + std::to_string(after) + ")");
}

// The face's spans, timed from `start`; zero where the page waited for the whole output.
FaceSpans faceSpans(const Json& spans, double start) {
  const Json& face = spans["face"];
  if (face.is_null()) {
    return {};
  }
  return {face["drawn"].get<double>() - start,
          face["engine"],
          face["read"],
          face["open"],
          face["drawing"],
          face["fonts"]};
}

// Switches the paper; answers the page's moment of the change.
double changePaper(WebKitWebView* view, const char* paper) {
  return evaluate(view, std::string("(() => { const s = document.getElementById('paper');") +
                            " s.value = '" + paper + "'; const at = performance.now();" +
                            " s.dispatchEvent(new Event('change', { bubbles: true }));" +
                            " return at; })()")
      .get<double>();
}

Round regenerate(WebKitWebView* view, const char* paper, LoopWatch& watch) {
  watch.reset();
  const double changed = changePaper(view, paper);
  waitForSheetDrawn(view, changed);
  const Json spans = spansSince(view, changed);
  const double start = changed + kDebounceMs;
  const Json& whole = spans["whole"];
  const double answered = whole["sent"].get<double>() + whole["engine"].get<double>();
  const double firstDraw = whole["firstDraw"], lastDraw = whole["lastDraw"];
  return {faceSpans(spans, start), lastDraw - start,     whole["engine"],
          firstDraw - answered,    lastDraw - firstDraw, watch.longestGapMs};
}

// Switches the paper to `first`, and to `second` as soon as the face of the first is drawn,
// while the first's whole output is being made; answers the spans of the second's face.
FaceSpans changeTwice(WebKitWebView* view, const char* first, const char* second) {
  const double changed = changePaper(view, first);
  waitInPage(view, "window.__benchWholeAsked(" + std::to_string(changed) + ")", "the first face");
  const double changedAgain = changePaper(view, second);
  waitForSheetDrawn(view, changedAgain);
  return faceSpans(spansSince(view, changedAgain), changedAgain + kDebounceMs);
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Each span's median.
FaceSpans medianFace(const std::vector<FaceSpans>& faces) {
  auto middle = [&](double FaceSpans::*span) {
    std::vector<double> values;
    for (const FaceSpans& face : faces) {
      values.push_back(face.*span);
    }
    return median(values);
  };
  return {middle(&FaceSpans::drawn), middle(&FaceSpans::engine),  middle(&FaceSpans::read),
          middle(&FaceSpans::open),  middle(&FaceSpans::drawing), middle(&FaceSpans::fonts)};
}

void printRow(const std::string& label, const Round& round) {
  const FaceSpans& face = round.face;
  std::printf("  %-7s%7.0f%8.0f%6.0f%6.0f%8.0f%6.0f |%7.0f%8.0f%6.0f%8.0f |%6.0f\n", label.c_str(),
              face.drawn, face.engine, face.read, face.open, face.drawing, face.fonts, round.total,
              round.engine, round.open, round.drawing, round.longestGapMs);
}

void printReport(const std::vector<Round>& rounds) {
  std::printf("Setting change to new sheet drawn (ms, without the 200 ms debounce):\n");
  std::printf("  %-7s%7s%8s%6s%6s%8s%6s |%7s%8s%6s%8s |%6s\n", "round", "face", "engine", "read",
              "open", "drawing", "fonts", "total", "engine", "open", "drawing", "gap");
  for (size_t i = 0; i < rounds.size(); ++i) {
    printRow(std::to_string(i + 1), rounds[i]);
  }
  auto middle = [&](auto part) {
    std::vector<double> values;
    for (const Round& round : rounds) {
      values.push_back(part(round));
    }
    return median(values);
  };
  std::vector<FaceSpans> faces;
  for (const Round& round : rounds) {
    faces.push_back(round.face);
  }
  printRow("median", {medianFace(faces), middle([](const Round& r) { return r.total; }),
                      middle([](const Round& r) { return r.engine; }),
                      middle([](const Round& r) { return r.open; }),
                      middle([](const Round& r) { return r.drawing; }),
                      middle([](const Round& r) { return r.longestGapMs; })});
}

// The engine alone making the faces the page asked for, from the input read once in this process
// as the host reads it: the first run (which reads what the pages show) and the median of
// `rounds` runs after it, ms.
void timeEngineAlone(const std::string& input, const std::vector<Json>& asked, int rounds) {
  g_autofree char* text = nullptr;
  gsize size = 0;
  g_autoptr(GError) error = nullptr;
  if (asked.empty() || !g_file_get_contents(input.c_str(), &text, &size, &error)) {
    return;
  }
  const auto bytes = reinterpret_cast<const std::uint8_t*>(text);
  plicora::KeptSource source(plicora::shareBytes(plicora::Bytes(bytes, bytes + size)));
  auto timeFace = [&](const Json& args) {
    const auto start = Clock::now();
    plicora::planFacesJson(source, args);
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  };
  const double first = timeFace(asked[0]);
  std::vector<double> times;
  for (int round = 0; round < rounds; ++round) {
    times.push_back(timeFace(asked[round % asked.size()]));
  }
  std::printf("The engine alone, the face: %.0f ms the first time, then %.0f ms (median)\n", first,
              median(times));
}

struct Bench {
  std::string input;
  int rounds = 7;
  std::unique_ptr<plicora::host::Program> program;
  LoopWatch watch;
};

// Opens the input as a later start hands a file over and reports the time to its first sheet
// drawn: the face made alone where the page shows one first, otherwise the whole output.
void openDocument(const Bench& bench, const plicora::host::MainWindow& window) {
  WebKitWebView* view = window.view();
  waitInPage(view,
             "document.readyState === 'complete' && typeof window.__plicoraDispatch === 'function'",
             "the page");
  evaluate(view, benchScript("preview-draws.js"));
  evaluate(view, benchScript("desktop-timing.js"));
  // A person opens a document in a window that has been up for a moment.
  turnLoopFor(kWindowUpSeconds);
  const double start = evaluate(view, "performance.now()").get<double>();
  window.events().emit("open-files", Json::array({bench.input}));
  waitForSheetDrawn(view, start);
  const Json spans = spansSince(view, start);
  const FaceSpans face = faceSpans(spans, start);
  if (face.drawn == 0) {
    std::printf("Opening to the first sheet drawn: %.0f ms (opening %.0f)\n\n",
                spans["whole"]["lastDraw"].get<double>() - start, spans["opened"].get<double>());
    return;
  }
  std::printf(
      "Opening to the first sheet drawn: %.0f ms (opening %.0f, then the face: engine %.0f, read "
      "%.0f, open %.0f, drawing %.0f with %.0f fonts)\n\n",
      face.drawn, spans["opened"].get<double>(), face.engine, face.read, face.open, face.drawing,
      face.fonts);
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
  WebKitWebView* view = window.view();
  // The document opens on letter; every change switches to the other paper.
  int changes = 0;
  auto nextPaper = [&changes] { return changes++ % 2 ? "letter" : "a4"; };
  std::vector<Round> rounds;
  std::vector<Json> asked;
  for (int round = 0; round < bench.rounds; ++round) {
    const double changed = evaluate(view, "performance.now()").get<double>();
    rounds.push_back(regenerate(view, nextPaper(), bench.watch));
    asked.push_back(spansSince(view, changed)["sheetArgs"]);
  }
  printReport(rounds);
  std::vector<FaceSpans> quick;
  for (int round = 0; round < bench.rounds; ++round) {
    const char* first = nextPaper();
    quick.push_back(changeTwice(view, first, nextPaper()));
  }
  const FaceSpans face = medianFace(quick);
  std::printf(
      "A second change as soon as the face of the first is drawn, medians: its face %.0f ms "
      "(engine %.0f, read %.0f, open %.0f, drawing %.0f)\n",
      face.drawn, face.engine, face.read, face.open, face.drawing);
  std::erase_if(asked, [](const Json& args) { return args.is_null(); });
  timeEngineAlone(bench.input, asked, bench.rounds);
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
