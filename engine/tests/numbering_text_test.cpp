#include "numbering_text.h"

#include <gtest/gtest.h>

#include <limits>

namespace plicora {
namespace {

// The text has the fewest digits that read back as the same double, laid out as JavaScript does
// it: plain digits below 1e21 and down to 0.000001, an exponent outside that range. Negative zero
// loses its sign.
TEST(NumberingText, NumbersAreWrittenTheShortestWay) {
  struct Case {
    double value;
    std::string text;
  };
  const double infinity = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {7, "7"},
      {-3, "-3"},
      {2.5, "2.5"},
      {0, "0"},
      {-0.0, "0"},
      {0.1, "0.1"},
      {1.0 / 3, "0.3333333333333333"},
      {100000, "100000"},
      {1e21, "1e+21"},
      {1.5e21, "1.5e+21"},
      {123456789012345680000.0, "123456789012345680000"},
      {0.000001, "0.000001"},
      {1e-7, "1e-7"},
      {-2.5e-8, "-2.5e-8"},
      {infinity, "Infinity"},
      {-infinity, "-Infinity"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(shortestNumberText(c.value), c.text) << c.text;
}

TEST(NumberingText, FormatReplacesNumberThenTotal) {
  struct Case {
    std::string format;
    double number;
    double total;
    std::string text;
  };
  const Case cases[] = {
      {"{n}", 3, 10, "3"},
      {"", 3, 10, "3"},
      {"{n} of {total}", 1, 10, "1 of 10"},
      {"{n} of {total}", 14, 10, "14 of 10"},
      {"Page {n}", 3, 3, "Page 3"},
      {"{n}/{n} {total}{total}", -2, 4, "-2/-2 44"},
      {"{N} {Total}", 5, 9, "{N} {Total}"},
      {"{{n}}", 2.5, 1, "{2.5}"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(pageNumberText(c.format, c.number, c.total), c.text)
        << c.format << " for " << c.number << " of " << c.total;
}

// A letter page, margin 24, the one-digit number of Helvetica 10: 5.56 wide, ascender 7.18.
TEST(NumberingText, StartFollowsThePositionTableAndPageParity) {
  const Rect letter{0, 0, 612, 792};
  const Size digit{5.56, 7.18};
  struct Case {
    std::string position;
    bool rightHandPage;
    TextStart start;
  };
  const Case cases[] = {
      {"bottomCenter", true, {303.22, 24}},  {"bottomCenter", false, {303.22, 24}},
      {"topCenter", true, {303.22, 760.82}}, {"bottomOuter", true, {582.44, 24}},
      {"bottomOuter", false, {24, 24}},      {"bottomInner", true, {24, 24}},
      {"bottomInner", false, {582.44, 24}},  {"topOuter", true, {582.44, 760.82}},
      {"topOuter", false, {24, 760.82}},     {"topInner", true, {24, 760.82}},
      {"topInner", false, {582.44, 760.82}},
  };
  for (const auto& c : cases) {
    const TextStart start = pageNumberStart(c.position, letter, digit, 24, c.rightHandPage);
    SCOPED_TRACE(c.position + (c.rightHandPage ? ", right-hand page" : ", left-hand page"));
    EXPECT_NEAR(start.x, c.start.x, 1e-9);
    EXPECT_NEAR(start.y, c.start.y, 1e-9);
  }
}

TEST(NumberingText, StartIsMeasuredFromTheMediaBox) {
  // The wider the text, the further left it starts: 306 - 36.14 / 2 = 287.93.
  const TextStart wide = pageNumberStart("bottomCenter", {0, 0, 612, 792}, {36.14, 7.18}, 24, true);
  EXPECT_NEAR(wide.x, 287.93, 1e-9);
  const TextStart moved =
      pageNumberStart("bottomCenter", {100, 100, 612, 792}, {5.56, 7.18}, 24, true);
  EXPECT_NEAR(moved.x, 403.22, 1e-9);
  EXPECT_NEAR(moved.y, 124, 1e-9);
}

TEST(NumberingText, UnknownPositionListsTheValidOnes) {
  try {
    pageNumberStart("middle", {0, 0, 612, 792}, {5.56, 7.18}, 24, true);
    // Reached only if nothing was thrown; without it the test would pass when an unknown position
    // is accepted.
    FAIL();
  } catch (const EngineError& error) {
    EXPECT_STREQ(error.what(),
                 "Unknown page-number position \"middle\". Valid: bottomCenter, topCenter, "
                 "bottomOuter, bottomInner, topOuter, topInner.");
  }
}

TEST(NumberingText, ColourComponentsAndOpacityMustLieWithinZeroToOne) {
  // Both ends of the range are allowed, here 0 for red and 1 for green.
  const NumberInk ink = numberInk({0, 1, 0.25, 0.5});
  EXPECT_EQ(ink.colour.green, 1);
  EXPECT_EQ(ink.colour.blue, 0.25);
  EXPECT_EQ(ink.opacity, 0.5);
  struct Case {
    std::vector<double> rgba;
    std::string message;
  };
  const Case cases[] = {
      {{1.5, 0, 0, 1}, "Invalid colour component 1.5: components lie between 0 and 1"},
      {{0, -0.1, 0, 1}, "Invalid colour component -0.1: components lie between 0 and 1"},
      {{0, 0, 0, 1.01}, "Invalid opacity 1.01: opacity lies between 0 and 1"},
      {{0, 0, 0, -1}, "Invalid opacity -1: opacity lies between 0 and 1"},
      {{0, 0, 0}, "A page-number colour has four numbers (red, green, blue, opacity), not 3"},
  };
  for (const auto& c : cases) {
    try {
      numberInk(c.rgba);
      // Records the missing error and goes on, so the remaining cases still run.
      ADD_FAILURE() << c.message;
    } catch (const EngineError& error) {
      EXPECT_EQ(error.what(), c.message);
    }
  }
}

}  // namespace
}  // namespace plicora
