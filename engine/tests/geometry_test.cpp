// Paper sizes and the placement of a page in a cell.
#include <gtest/gtest.h>

#include "output_inspection.h"
#include "plicora/engine.h"

namespace plicora {
namespace {

// Checks the two calculations a layout starts from: the lengths a paper name stands for, and the
// scale and offset that put a page into a cell. Both are run from tables of worked cases, with
// lengths in points and rectangles written as x, y, width, height. The constants here are shared
// by the placement tests: half of a 792 by 612 sheet as the cell, and two upright pages to put in
// it.
constexpr Rect kHalfLetterSheet{0, 0, 396, 612};
constexpr PageInfo kLetterPage{{0, 0, 612, 792}, 0};
constexpr PageInfo kA4Page{{0, 0, 595, 842}, 0};

// For the same name and flag the sheet has the lengths of the paper swapped: "a4" without
// landscape is 595 by 842 as paper and 842 by 595 as a sheet. The comparison is exact, so the
// table must hold the whole numbers used by the engine.
TEST(Paper, SizesFromTheTable) {
  struct Case {
    const char* paper;
    bool landscape;
    Size paperSize;
    Size sheetSize;
  };
  const Case cases[] = {
      {"a4", false, {595, 842}, {842, 595}},        {"a4", true, {842, 595}, {595, 842}},
      {"letter", false, {612, 792}, {792, 612}},    {"legal", false, {612, 1008}, {1008, 612}},
      {"tabloid", false, {792, 1224}, {1224, 792}}, {"a3", false, {842, 1191}, {1191, 842}},
      {"a5", true, {595, 420}, {420, 595}},         {"b5", false, {516, 728}, {728, 516}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(paperSize(c.paper, c.landscape), c.paperSize) << c.paper << c.landscape;
    EXPECT_EQ(sheetSize(c.paper, c.landscape), c.sheetSize) << c.paper << c.landscape;
  }
}

TEST(Paper, NamesAreCaseSensitiveAndAnUnknownOneIsNamedInTheError) {
  for (const char* paper : {"A4", "", "undefined"}) {
    try {
      sheetSize(paper);
      FAIL() << paper;
    } catch (const EngineError& error) {
      // Only the beginning of the message is fixed; what follows the name may change without
      // breaking this test.
      EXPECT_TRUE(
          std::string(error.what()).starts_with("Unknown paper \"" + std::string(paper) + "\"."))
          << error.what();
    }
  }
}

// The tolerances follow the rounding in the table: scales such as 396 / 612 are written to seven
// decimals, lengths to two.
void expectPlacement(const Placement& placed, double scale, double drawW, double drawH, double dx,
                     double dy) {
  EXPECT_NEAR(placed.scale, scale, 1e-6);
  EXPECT_NEAR(placed.drawW, drawW, 0.01);
  EXPECT_NEAR(placed.drawH, drawH, 0.01);
  EXPECT_NEAR(placed.dx, dx, 0.01);
  EXPECT_NEAR(placed.dy, dy, 0.01);
}

// The offset is half of what the cell has left over, plus the cell's own corner. Letter at "fit"
// takes the smaller of 396 / 612 and 612 / 792, is drawn 512.47 high and starts at (612 - 512.47)
// / 2 = 49.76. A page larger than its cell gets a negative offset: unscaled, (396 - 612) / 2 =
// -108. The "fill" case tells width fitting from "fit", which would give 0.5 there.
TEST(PlacePage, CentresThePageInEveryScaleMode) {
  struct Case {
    const char* name;
    PageInfo page;
    Rect cell;
    ScaleMode scale;
    double factor, drawW, drawH, dx, dy;
  };
  const Case cases[] = {
      {"letter, fit", kLetterPage, kHalfLetterSheet, "fit", 0.6470588, 396, 512.47, 0, 49.76},
      {"a4, fit", kA4Page, kHalfLetterSheet, "fit", 0.6655462, 396, 560.39, 0, 25.80},
      {"no scale", kLetterPage, kHalfLetterSheet, "noScale", 1, 612, 792, -108, -90},
      {"50 percent", kLetterPage, kHalfLetterSheet, 50.0, 0.5, 306, 396, 45, 108},
      {"fit width", kLetterPage, kHalfLetterSheet, "fitWidth", 0.6470588, 396, 512.47, 0, 49.76},
      {"fill", kLetterPage, {0, 0, 612, 396}, "fill", 1, 612, 792, 0, -198},
      // A page stored upright with Rotate 90 is placed as the landscape page a viewer shows.
      {"turned, fit", {{0, 0, 612, 792}, 90}, {10, 20, 792, 612}, "fit", 1, 792, 612, 10, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Placement placed = placePage(c.page, c.cell, c.scale);
    expectPlacement(placed, c.factor, c.drawW, c.drawH, c.dx, c.dy);
    // The source width is taken after rotation: 792 for the turned page, though its box is 612
    // wide.
    EXPECT_EQ(placed.srcW, displayedSize(c.page).width);
  }
}

// A percentage must be a number, so the text "50" is refused, and names must match in case.
TEST(PlacePage, AnUnknownScaleModeFails) {
  for (const char* scale : {"50", "Fit", "stretch"}) {
    try {
      placePage(kLetterPage, kHalfLetterSheet, scale);
      FAIL() << scale;
    } catch (const EngineError& error) {
      EXPECT_EQ(error.what(), "Unknown scale mode \"" + std::string(scale) +
                                  "\". Valid values: \"fit\", \"fitWidth\" (alias \"fill\"), "
                                  "\"noScale\", or a percent number.");
    }
  }
}

}  // namespace
}  // namespace plicora
