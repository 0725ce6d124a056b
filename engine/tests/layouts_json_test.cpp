// The N-up, numbering and cropping layouts run with their options given as JSON.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fixture_pdf.h"
#include "output_inspection.h"
#include "plicora/engine.h"

namespace plicora {
namespace {

using testing::fixtureDocument;
using testing::OutputInspection;
using ::testing::StartsWith;
using ::testing::StrEq;
using ::testing::ThrowsMessage;

// Runs layouts through their JSON entry point and checks how each option is read, defaulted or
// refused. Refusals are checked by their message, which repeats the value as it was passed;
// accepted options are checked by reading the output back, down to the operators in the page
// content. The order of the checks matters too, because it decides which of several wrong options
// is reported.
TEST(LayoutsJson, GridCountsReachTheMessageAsPassed) {
  const SharedBytes source = fixtureDocument(1);
  // Values are spelled as JavaScript turns them into text: a missing one is "undefined", an object
  // "[object Object]", and the list [3] just "3". The text "2" is refused although the message
  // then shows 2x2, since only JSON numbers count.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"cols": 0.5, "rows": 1})", "(got 0.5x1)."},
      {R"({"rows": 2})", "(got undefinedx2)."},
      {R"({"cols": "2", "rows": 2})", "(got 2x2)."},
      {R"({"cols": null, "rows": 2})", "(got nullx2)."},
      {R"({"cols": 2, "rows": {}})", "(got 2x[object Object])."},
      {R"({"cols": 2, "rows": [3]})", "(got 2x3)."},
      {R"({"cols": -2.5, "rows": 0})", "(got -2.5x0)."},
  };
  for (const auto& [json, got] : cases) {
    EXPECT_THAT([&] { imposeWithJsonOptions("nup", source, json); },
                ThrowsMessage<EngineError>(
                    StrEq(std::string("imposeNUp: cols and rows must be >= 1 ") + got)));
  }
  // The limit is the largest signed 32-bit integer. The value is printed in full, not as 1e10.
  EXPECT_THAT([&] { imposeWithJsonOptions("nup", source, R"({"cols": 1e10, "rows": 2})"); },
              ThrowsMessage<EngineError>(StrEq("imposeNUp: cols and rows must be at most "
                                               "2147483647 (got 10000000000x2).")));
  // The grid is checked before the direction, and only the paper needs the source's pages.
  EXPECT_THAT([&] { imposeWithJsonOptions("nup", source, R"({"direction": "up"})"); },
              ThrowsMessage<EngineError>(StrEq("imposeNUp: cols and rows must be >= 1 "
                                               "(got undefinedxundefined).")));
  // Rows of 1.5 pass the count check, being at least 1, so the missing paper is the first thing
  // refused.
  EXPECT_THAT([&] { imposeWithJsonOptions("nup", source, R"({"cols": 2, "rows": 1.5})"); },
              ThrowsMessage<EngineError>(StartsWith("Unknown paper \"undefined\".")));
}

TEST(LayoutsJson, EachLayoutTakesItsRecord) {
  OutputInspection grid(imposeWithJsonOptions(
      "nup", fixtureDocument(3),
      R"({"paper": "a4", "landscape": true, "cols": 3, "rows": 1, "direction": "downThenAcross",
          "scale": 50, "cellBorderPt": 1, "cropMarks": true})"));
  EXPECT_EQ(grid.mediaBox(0), (Rect{0, 0, 842, 595}));
  EXPECT_EQ(grid.drawnNumbers(0), (std::vector<int>{1, 2, 3}));
  // Half of a 612 point page is 306, wider than a third of the 842 point sheet: a percentage is
  // kept even where the page outgrows its cell.
  EXPECT_NEAR(grid.drawnPages(0)[0].area.width, 306, 1e-9);

  OutputInspection numbered(imposeWithJsonOptions(
      "numbers", fixtureDocument(2),
      R"({"position": "topOuter", "startAt": 7, "skipFirst": 1, "fontSizePt": 12,
          "marginPt": 30, "format": "p. {n}", "colorRGBA": [1, 0, 0, 0.5]})"));
  // This is the second page, the first to carry a number because one page is skipped. The fill
  // colour has only the three colour parts; the opacity is not among its operands.
  const std::string content = numbered.content(1);
  EXPECT_NE(content.find("1 0 0 rg\n"), std::string::npos);
  EXPECT_NE(content.find(" 12 Tf\n1 0 0 1 30 "), std::string::npos);  // left-hand page
  // BT opens a text object, so its absence shows that the skipped page got no number.
  EXPECT_EQ(numbered.content(0).find("BT"), std::string::npos);

  // The crop layout takes a bare number, not a record: 18 off each edge leaves 612 - 36 by 792 -
  // 36.
  OutputInspection cropped(imposeWithJsonOptions("crop", fixtureDocument(1), "18"));
  EXPECT_EQ(cropped.mediaBox(0), (Rect{0, 0, 576, 756}));
}

TEST(LayoutsJson, AbsentOptionsTakeTheDefaults) {
  const SharedBytes source = fixtureDocument(1);
  for (const char* json : {"", "null", "{}"}) {
    OutputInspection numbered(imposeWithJsonOptions("numbers", source, json));
    // The default number is centred near the bottom: "1" is 5.56 wide at size 10, and (612 - 5.56)
    // / 2 = 303.22.
    EXPECT_NE(numbered.content(0).find("1 0 0 1 303.22 24 Tm"), std::string::npos) << json;
  }
  // A crop margin that is not a number crops nothing.
  for (const char* json : {"", "{}", R"("18")", "0"})
    EXPECT_EQ(imposeWithJsonOptions("crop", source, json), source) << json;
}

// The refused value appears in the message as JSON, with its quotes.
TEST(LayoutsJson, AColourMustBeNumbers) {
  EXPECT_THAT(
      [] { imposeWithJsonOptions("numbers", fixtureDocument(1), R"({"colorRGBA": "red"})"); },
      ThrowsMessage<EngineError>(
          StrEq("Invalid colorRGBA \"red\": expected red, green, blue and opacity as numbers.")));
}

}  // namespace
}  // namespace plicora
