// How long the engine takes to describe sheet faces for the preview (KeptSource::describe), on
// documents read once as the hosts keep them: one face, and every face of the output, for the
// booklet, the mini-booklet, a 2 × 2 grid and numbering before a booklet.
//
//   plicora-bench-describe [--rounds N] INPUT.pdf...
//
// Each input is read into a KeptSource, and its first description (which reads the pages' boxes
// once for the document) is timed on its own. Then every round runs every case in turn, so that
// the machine's load falls on all of them alike: first rounds of one face (the round's face, taken
// in turn from the start, the middle and the end of the output) described, then answered as the
// bridge answers it (planFacesJson, the description turned into the JSON that the page receives);
// then rounds of every face, described and answered. Each round switches the paper between
// letter and a4 and the booklet's creep between two values, as a person changing settings does. The
// report gives, per case, the median, the 95th percentile and the largest of the rounds, in
// milliseconds, and whether the median and the 95th percentile meet the goal: at most 5 ms for one
// face, at most 100 ms for every face.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "plicora/engine.h"

namespace {

using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr double kOneFaceGoalMs = 5;
constexpr double kEveryFaceGoalMs = 100;

struct Case {
  const char* name;
  // The steps for a round: the paper and the creep change from round to round.
  std::function<Json(const std::string& paper, double creep)> steps;
};

Json bookletOptions(const std::string& paper, double creep) {
  return {{"paper", paper},      {"landscape", false},    {"binding", "left"},
          {"signaturePages", 0}, {"creepPt", creep},      {"gutterPt", 0},
          {"flipBacks", false},  {"manualDuplex", false}, {"prependBlank", false},
          {"cropMarks", false},  {"mirror", false},       {"sourceBox", "media"},
          {"autoRotate", false}};
}

Json numberingOptions() {
  return {{"position", "bottomCenter"}, {"startAt", 1},   {"skipFirst", 0},
          {"fontSizePt", 10},           {"marginPt", 24}, {"format", "{n}"}};
}

Json step(const char* layout, Json options) {
  return {{"layout", layout}, {"options", std::move(options)}};
}

// The cases as the page asks for them (web/src/options.ts), with its defaults but the grid.
std::vector<Case> cases() {
  return {
      {"booklet",
       [](const std::string& paper, double creep) {
         return Json::array({step("booklet", bookletOptions(paper, creep))});
       }},
      {"mini", [](const std::string& paper,
                  double) { return Json::array({step("mini", bookletOptions(paper, 0))}); }},
      {"nup 2x2",
       [](const std::string& paper, double) {
         return Json::array({step("nup", {{"paper", paper},
                                          {"landscape", false},
                                          {"cols", 2},
                                          {"rows", 2},
                                          {"direction", "acrossThenDown"},
                                          {"scale", "fit"},
                                          {"cellBorderPt", 0},
                                          {"cropMarks", false},
                                          {"mirror", false},
                                          {"sourceBox", "media"},
                                          {"autoRotate", false}})});
       }},
      {"numbers+booklet",
       [](const std::string& paper, double creep) {
         return Json::array(
             {step("numbers", numberingOptions()), step("booklet", bookletOptions(paper, creep))});
       }},
  };
}

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The value below which `share` of the sorted values lie (nearest rank).
double percentile(std::vector<double> values, double share) {
  std::sort(values.begin(), values.end());
  const std::size_t rank = static_cast<std::size_t>(share * values.size() + 0.999999);
  return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

struct Timings {
  std::vector<double> oneFace, everyFace, oneFaceJson, everyFaceJson;
  int sheets = 0;
  std::size_t items = 0;
};

plicora::SharedBytes readFile(const char* path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "plicora-bench-describe: cannot read %s\n", path);
    std::exit(1);
  }
  return plicora::shareBytes(
      plicora::Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
}

const char* verdict(double figure, double goal) {
  return figure <= goal ? "met" : "MISSED";
}

void printLine(const char* what, const std::vector<double>& times, double goal) {
  const double middle = median(times);
  const double high = percentile(times, 0.95);
  std::printf("    %-22s %8.2f %8.2f %8.2f   <= %3.0f ms: median %s, p95 %s\n", what, middle, high,
              *std::max_element(times.begin(), times.end()), goal, verdict(middle, goal),
              verdict(high, goal));
}

void benchInput(const char* path, int rounds) {
  const plicora::SharedBytes bytes = readFile(path);
  auto start = Clock::now();
  plicora::KeptSource source(bytes);
  const double read = msSince(start);
  std::printf("%s: %d pages, %.1f MB, read in %.0f ms\n", path, source.pages(), bytes->size() / 1e6,
              read);

  const std::vector<Case> all = cases();
  std::vector<Timings> timings(all.size());
  // The first description of the document reads the pages' boxes.
  start = Clock::now();
  source.describe(all[0].steps("letter", 0), {1});
  const double firstMs = msSince(start);
  std::printf(
      "  first description, one face (reads the pages' boxes, once a document): %.1f ms, "
      "<= %.0f ms: %s\n",
      firstMs, kOneFaceGoalMs, verdict(firstMs, kOneFaceGoalMs));
  for (std::size_t c = 0; c < all.size(); ++c) {
    const plicora::FacePlan plan = source.describe(all[c].steps("letter", 0));
    timings[c].sheets = plan.sheets;
    for (const plicora::FaceDescription& face : plan.faces) {
      timings[c].items += face.items.size();
    }
  }

  // One face at a time, as the window asks after a change; then every face.
  for (int round = 0; round < rounds; ++round) {
    const std::string paper = round % 2 ? "letter" : "a4";
    const double creep = round % 2 ? 0.2 : 0.1;
    for (std::size_t c = 0; c < all.size(); ++c) {
      Timings& t = timings[c];
      const Json steps = all[c].steps(paper, creep);
      // The start, the middle and the end of the output in turn.
      const int face = std::max(1, (round % 3) * t.sheets / 2);
      start = Clock::now();
      source.describe(steps, {face});
      t.oneFace.push_back(msSince(start));
      start = Clock::now();
      plicora::planFacesJson(source, {{"steps", steps}, {"sheets", {face}}}).dump();
      t.oneFaceJson.push_back(msSince(start));
    }
  }
  for (int round = 0; round < rounds; ++round) {
    const std::string paper = round % 2 ? "letter" : "a4";
    const double creep = round % 2 ? 0.2 : 0.1;
    for (std::size_t c = 0; c < all.size(); ++c) {
      Timings& t = timings[c];
      const Json steps = all[c].steps(paper, creep);
      start = Clock::now();
      source.describe(steps);
      t.everyFace.push_back(msSince(start));
      start = Clock::now();
      plicora::planFacesJson(source, {{"steps", steps}}).dump();
      t.everyFaceJson.push_back(msSince(start));
    }
  }

  std::printf("  %d rounds, ms:            %8s %8s %8s\n", rounds, "median", "p95", "max");
  for (std::size_t c = 0; c < all.size(); ++c) {
    const Timings& t = timings[c];
    std::printf("  %s: %d faces, %zu items\n", all[c].name, t.sheets, t.items);
    printLine("one face", t.oneFace, kOneFaceGoalMs);
    printLine("every face", t.everyFace, kEveryFaceGoalMs);
    printLine("one face, as JSON", t.oneFaceJson, kOneFaceGoalMs);
    printLine("every face, as JSON", t.everyFaceJson, kEveryFaceGoalMs);
  }
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 31;
  std::vector<const char*> inputs;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else {
      inputs.push_back(argv[i]);
    }
  }
  if (inputs.empty()) {
    std::fprintf(stderr, "usage: plicora-bench-describe [--rounds N] INPUT.pdf...\n");
    return 2;
  }
  try {
    for (const char* input : inputs) {
      benchInput(input, rounds);
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "plicora-bench-describe: %s\n", error.what());
    return 1;
  }
  return 0;
}
