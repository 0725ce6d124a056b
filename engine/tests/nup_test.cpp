// The N-up grid: cells, where pages land, the order of borders, and pixels.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fixture_pdf.h"
#include "output_inspection.h"
#include "plicora/engine.h"
#include "rendering.h"

namespace plicora {
namespace {

// The portrait letter sheet, 612 x 792.
constexpr Size kLetter{612, 792};

// Coordinates start at the bottom left, so cell 0, at the top left, has the larger y. In the 3 x 2
// grid filled downwards, cell 2 begins the second column: 2 / 2 = 1 gives x = 204, and remainder 0
// gives the top row.
TEST(NUpCell, CellsFollowTheFillOrderFromTheTopLeft) {
  struct Case {
    int cols;
    int rows;
    std::string direction;
    std::vector<Rect> cells;
  };
  const Case cases[] = {
      {2, 1, "acrossThenDown", {{0, 0, 306, 792}, {306, 0, 306, 792}}},
      {2,
       2,
       "acrossThenDown",
       {{0, 396, 306, 396}, {306, 396, 306, 396}, {0, 0, 306, 396}, {306, 0, 306, 396}}},
      {2,
       2,
       "downThenAcross",
       {{0, 396, 306, 396}, {0, 0, 306, 396}, {306, 396, 306, 396}, {306, 0, 306, 396}}},
      {3,
       2,
       "downThenAcross",
       {{0, 396, 204, 396},
        {0, 0, 204, 396},
        {204, 396, 204, 396},
        {204, 0, 204, 396},
        {408, 396, 204, 396},
        {408, 0, 204, 396}}},
  };
  for (const auto& c : cases) {
    // The length of the expected list decides how many cells are asked for, so every case lists
    // its full grid.
    for (int k = 0; k < static_cast<int>(c.cells.size()); ++k)
      EXPECT_EQ(nUpCell(kLetter, c.cols, c.rows, k, c.direction), c.cells[k])
          << c.cols << "x" << c.rows << " " << c.direction << " cell " << k;
  }
}

TEST(NUpCell, LandscapeLetterHalves) {
  EXPECT_EQ(nUpCell({792, 612}, 2, 1, 1, "acrossThenDown"), (Rect{396, 0, 396, 612}));
}

TEST(NUpCell, UnknownDirectionFails) {
  EXPECT_THROW(nUpCell(kLetter, 2, 2, 0, "sideways"), EngineError);
}

using testing::expectArea;
using testing::fixtureDocument;
using testing::OutputInspection;
using ::testing::StartsWith;
using ::testing::StrEq;
using ::testing::ThrowsMessage;

// Leaves every option except paper and grid at its default, so a test shows only what it changes.
NUpOptions grid(int cols, int rows) {
  return {.paper = "letter", .cols = cols, .rows = rows};
}

// Two bytes that are no PDF stand in for the source. If the source were parsed before these
// checks, a different error would surface.
TEST(NUp, GridAndDirectionAreCheckedBeforeTheSourceIsRead) {
  const SharedBytes notAPdf = shareBytes({'n', 'o'});
  struct Case {
    NUpOptions options;
    std::string message;
  };
  const Case cases[] = {
      {grid(0, 1), "imposeNUp: cols and rows must be >= 1 (got 0x1)."},
      {grid(2, -3), "imposeNUp: cols and rows must be >= 1 (got 2x-3)."},
      {grid(-2, 0), "imposeNUp: cols and rows must be >= 1 (got -2x0)."},
  };
  for (const auto& c : cases)
    EXPECT_THAT([&] { imposeNUp(notAPdf, c.options); },
                ThrowsMessage<EngineError>(StrEq(c.message)));
  // The grid is valid here, so the direction is the first thing to be refused.
  NUpOptions sideways = grid(2, 2);
  sideways.direction = "sideways";
  EXPECT_THAT([&] { imposeNUp(notAPdf, sideways); },
              ThrowsMessage<EngineError>(StrEq("Unknown n-up direction \"sideways\". Valid: "
                                               "\"acrossThenDown\", \"downThenAcross\".")));
  // When both are wrong, the grid's message comes first.
  sideways.cols = 0;
  EXPECT_THAT([&] { imposeNUp(notAPdf, sideways); },
              ThrowsMessage<EngineError>(StartsWith("imposeNUp: cols and rows")));
}

// A grid of one cell and a document without pages both return before the paper is looked up. The
// name "A4" would otherwise fail, since paper names are lower case.
TEST(NUp, NothingToDoReturnsTheInputItself) {
  const SharedBytes source = fixtureDocument(3);
  NUpOptions oneCell = grid(1, 1);
  oneCell.paper = "A4";  // never looked at
  oneCell.scale = std::string("huge");
  EXPECT_EQ(imposeNUp(source, oneCell), source);
  const SharedBytes empty = testing::FixturePdf().bytes();
  EXPECT_EQ(imposeNUp(empty, {.paper = "A4", .cols = 2, .rows = 2}), empty);
}

// These options are looked up only once there is a page to place, so a source of one page is
// enough to reach both errors.
TEST(NUp, InvalidPaperAndScaleFailOnceThereArePagesToPlace) {
  const SharedBytes source = fixtureDocument(1);
  EXPECT_THAT([&] { imposeNUp(source, {.paper = "A4", .cols = 2, .rows = 1}); },
              ThrowsMessage<EngineError>(StartsWith("Unknown paper \"A4\".")));
  EXPECT_THAT([&] { imposeNUp(source, {.paper = "", .cols = 2, .rows = 1}); },
              ThrowsMessage<EngineError>(StartsWith("Unknown paper \"\".")));
  NUpOptions badScale = grid(2, 1);
  // A scale given as a string names a mode; a percentage has to be a number, so the text "50" is
  // an unknown mode.
  badScale.scale = std::string("50");
  EXPECT_THAT([&] { imposeNUp(source, badScale); },
              ThrowsMessage<EngineError>(StartsWith("Unknown scale mode \"50\".")));
}

// Five pages at four to a sheet need a second sheet, whose only page goes to its top-left cell, at
// y = 396.
TEST(NUp, FivePagesOnTwoSheetsOfFourTheLastCellsEmpty) {
  const SharedBytes output = imposeNUp(fixtureDocument(5), grid(2, 2));
  OutputInspection inspection(output);
  ASSERT_EQ(inspection.pageCount(), 2);
  EXPECT_EQ(inspection.mediaBox(0), (Rect{0, 0, 612, 792}));
  EXPECT_EQ(inspection.drawnNumbers(0), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(inspection.drawnNumbers(1), (std::vector<int>{5}));
  // A letter page fitted in a 306 x 396 cell: scale 0.5, centred.
  expectArea(inspection.drawnPages(0)[3].area, {306, 0, 306, 396});
  expectArea(inspection.drawnPages(1)[0].area, {0, 396, 306, 396});
  EXPECT_TRUE(testing::passesQpdfCheck(output));
  EXPECT_EQ(inspection.pdf().getPDFVersion(), "1.7");
}

TEST(NUp, PlacementFollowsPaperScaleDirectionAndMirror) {
  struct Case {
    const char* name;
    NUpOptions options;
    int index;
    Rect area;
  };
  const Case cases[] = {
      {"portrait halves", grid(2, 1), 0, {0, 198, 306, 396}},
      // A letter page in a 396 x 612 cell: scale 396/612, 512.47 tall, 49.76 above and below.
      {"landscape halves",
       {.paper = "letter", .landscape = true, .cols = 2, .rows = 1},
       1,
       {396, 49.76, 396, 512.47}},
      {"down then across",
       {.paper = "letter", .cols = 2, .rows = 2, .direction = "downThenAcross"},
       1,
       {0, 0, 306, 396}},
      {"no scale spills over",
       {.paper = "letter", .cols = 2, .rows = 2, .scale = std::string("noScale")},
       0,
       {-153, 396 - 198, 612, 792}},
      {"percent",
       {.paper = "letter", .cols = 2, .rows = 2, .scale = 25.0},
       3,
       {306 + 76.5, 99, 153, 198}},
      {"mirror",
       {.paper = "letter", .cols = 2, .rows = 1, .mirror = true},
       0,
       {306, 198, 306, 396}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OutputInspection inspection(imposeNUp(fixtureDocument(4), c.options));
    expectArea(inspection.drawnPages(0)[c.index].area, c.area);
  }
}

// The order matters because later drawing covers earlier: a border drawn before its page would be
// hidden where the two overlap.
TEST(NUp, EachBorderFollowsItsOwnPageAndMarksComeLast) {
  NUpOptions options = grid(2, 2);
  options.cellBorderPt = 2;
  options.cropMarks = true;
  OutputInspection inspection(imposeNUp(fixtureDocument(3), options));
  const std::string content = inspection.content(0);
  // Three pages, each followed by its border; the empty fourth cell has none.
  std::string order;
  // Stops at each D or r and then compares two characters, so that other operators and names with
  // those letters add nothing. Do draws a page and re adds a border's rectangle.
  for (std::size_t at = 0; (at = content.find_first_of("Dr", at)) != std::string::npos; ++at) {
    if (content.compare(at, 2, "Do") == 0)
      order += 'P';
    if (content.compare(at, 2, "re") == 0)
      order += 'B';
  }
  EXPECT_EQ(order, "PBPBPB");
  // The rectangle of the top-left cell's border, inset by half the width.
  EXPECT_NE(content.find("1 397 304 394 re"), std::string::npos);
  // The line of a crop mark has to come after the last border rectangle.
  EXPECT_LT(content.rfind(" re\n"), content.find("18 4 l"));
}

TEST(NUpPixels, BordersLieInsideTheirCells) {
  ASSERT_TRUE(testing::rendererInstalled());
  NUpOptions options = grid(2, 1);
  options.cellBorderPt = 20;
  testing::Image sheet = testing::renderPage(imposeNUp(fixtureDocument(2), options), 1);
  const testing::Colour grey{128, 128, 128};
  // The 20-point borders run along the cells' inner edges, over the pages and beside them.
  for (const auto& [x, y] : {std::pair{10.0, 100.0},
                             {10.0, 400.0},
                             {296.0, 400.0},
                             {316.0, 400.0},
                             {602.0, 100.0},
                             {150.0, 782.0}}) {
    EXPECT_TRUE(testing::looksLike(sheet, x, y, grey));
  }
  EXPECT_TRUE(testing::looksLike(sheet, 150, 300, testing::pageColour(1)));
  EXPECT_TRUE(testing::looksLike(sheet, 460, 300, testing::pageColour(2)));
  EXPECT_TRUE(testing::looksLike(sheet, 150, 100, testing::kWhite));
}

}  // namespace
}  // namespace plicora
