// The mini-booklet: its plan, its cells, and imposed sheets read back.
#include <gtest/gtest.h>

#include "fixture_pdf.h"
#include "output_inspection.h"
#include "plicora/engine.h"
#include "rendering.h"

namespace plicora {
namespace {

using testing::fixtureDocument;
using testing::OutputInspection;

using testing::slotName;

// A face written as "upper row / lower row", each row left cell then right cell.
std::vector<std::string> faces(const std::vector<MiniBookletSide>& plan, bool blank = false) {
  // With the blank flag, slots are named as if a blank page came before the source, so each number
  // drops by one: p8 reads p7, and p1 reads as the empty slot.
  std::vector<std::string> names;
  for (const MiniBookletSide& s : plan) {
    names.push_back(slotName(s.topLeft, blank) + " " + slotName(s.topRight, blank) + " / " +
                    slotName(s.botLeft, blank) + " " + slotName(s.botRight, blank));
  }
  return names;
}

using Faces = std::vector<std::string>;

// Each sheet takes eight entries on two faces, and slots past the last entry stay empty: with 5
// entries, 6 to 8 are dashes. Right binding swaps the two cells of every row. For manual duplex
// the fronts come first and the backs follow from the last sheet to the first, so with 12 entries
// the back holding p10 precedes the one holding p2.
TEST(MiniBookletPlan, OrdersPagesForEveryExample) {
  struct Case {
    const char* name;
    int entries;
    MiniBookletPlanOptions options;
    Faces expected;
  };
  const Case cases[] = {
      {"8 left", 8, {}, {"p8 p1 / p5 p4", "p2 p7 / p3 p6"}},
      {"8 right", 8, {.binding = "right"}, {"p1 p8 / p4 p5", "p7 p2 / p6 p3"}},
      {"5 left", 5, {}, {"— p1 / p5 p4", "p2 — / p3 —"}},
      {"16 left",
       16,
       {},
       {"p8 p1 / p5 p4", "p2 p7 / p3 p6", "p16 p9 / p13 p12", "p10 p15 / p11 p14"}},
      {"12 duplex",
       12,
       {.manualDuplex = true},
       {"p8 p1 / p5 p4", "— p9 / — p12", "p10 — / p11 —", "p2 p7 / p3 p6"}},
      {"none", 0, {}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(faces(planMiniBooklet(c.entries, c.options)), c.expected) << c.name;
  }
  EXPECT_EQ(faces(planMiniBooklet(8, {}), true), (Faces{"p7 — / p4 p3", "p1 p6 / p2 p5"}));
}

// Sixteen entries make two sheets, whose faces alternate front and back; only the second and
// fourth are turned.
TEST(MiniBookletPlan, FlipBacksTurnsTheBackFaces) {
  std::vector<bool> turned;
  for (const MiniBookletSide& side : planMiniBooklet(16, {.flipBacksUpsideDown = true})) {
    turned.push_back(side.rotate180);
  }
  EXPECT_EQ(turned, (std::vector<bool>{false, true, false, true}));
}

// The gutter comes out of the width alone: (612 - 20) / 2 = 286 for each column, and the right one
// starts at 286 + 20 = 326. The rows share the edge at half the height.
TEST(MiniBookletCells, TwoColumnsApartByTheGutterRowsTouching) {
  MiniBookletCells wide = miniBookletCells({792, 612}, 0);
  EXPECT_EQ(wide.topLeft, (Rect{0, 306, 396, 306}));
  EXPECT_EQ(wide.botRight, (Rect{396, 0, 396, 306}));
  MiniBookletCells tall = miniBookletCells({612, 792}, 20);
  EXPECT_EQ(tall.topLeft, (Rect{0, 396, 286, 396}));
  EXPECT_EQ(tall.topRight, (Rect{326, 396, 286, 396}));
  EXPECT_EQ(tall.botLeft, (Rect{0, 0, 286, 396}));
  EXPECT_EQ(tall.botRight, (Rect{326, 0, 286, 396}));
  // A gutter wider than the sheet is cut down so that the columns keep some width. A right column
  // starting at 294 on a 420 point sheet means a gutter of 168, 0.4 of the width, and columns of
  // 126.
  EXPECT_EQ(miniBookletCells({420, 595}, 500).topRight.x, 210 + 84);
}

TEST(MiniBooklet, LowerRowUpsideDownAndLetterScales) {
  SharedBytes output = imposeMiniBooklet(fixtureDocument(8), {.paper = "letter"});
  OutputInspection inspection(output);
  ASSERT_EQ(inspection.pageCount(), 2);
  std::vector<testing::DrawnPage> front = inspection.drawnPages(0);
  // Stops the test here if a page is missing, since the lines below index all four.
  ASSERT_EQ(front.size(), 4u);
  std::vector<int> numbers{front[0].number, front[1].number, front[2].number, front[3].number};
  // The pages are drawn upper row first, left before right, so indexes 2 and 3 are the lower row.
  EXPECT_EQ(numbers, (std::vector<int>{8, 1, 5, 4}));
  EXPECT_FALSE(front[0].upsideDown);
  EXPECT_TRUE(front[2].upsideDown);
  EXPECT_TRUE(front[3].upsideDown);
  // Scale 306 / 792: 236.45 wide, from x = 79.77 in its cell.
  EXPECT_NEAR(front[0].area.x, 79.77, 0.01);
  EXPECT_NEAR(front[0].area.width, 236.45, 0.01);
  // Turning a page leaves it centred: the lower right one has the same margin inside its cell as
  // the upper left one.
  EXPECT_NEAR(front[3].area.x, 396 + 79.77, 0.01);
  EXPECT_TRUE(testing::passesQpdfCheck(output));

  // The landscape flag gives the tall sheet here, 612 by 792. Its cells are 306 by 396, exactly
  // half a letter page each way, so the page fills its cell and the margins vanish.
  SharedBytes tall = imposeMiniBooklet(fixtureDocument(8), {.paper = "letter", .landscape = true});
  testing::DrawnPage exact = OutputInspection(tall).drawnPages(0)[0];
  EXPECT_NEAR(exact.placement[0], 0.5, 1e-12);
  EXPECT_NEAR(exact.area.x, 0, 1e-9);
  EXPECT_NEAR(exact.area.y, 396, 1e-9);
}

// The creep of 900 is longer than either side of the sheet, so applying it at all would show in
// the page content. The values must be ignored without being refused. Twelve entries need two
// sheets, hence four faces.
TEST(MiniBooklet, IgnoresSignaturesAndCreep) {
  SharedBytes plain = imposeMiniBooklet(fixtureDocument(12), {.paper = "a4"});
  SharedBytes withBoth = imposeMiniBooklet(fixtureDocument(12),
                                           {.paper = "a4", .signaturePages = 4.5, .creepPt = 900});
  OutputInspection a(plain), b(withBoth);
  ASSERT_EQ(a.pageCount(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(a.content(i), b.content(i));
  }
}

TEST(MiniBookletPixels, UpperRowUprightLowerRowTurned) {
  // Without a renderer there are no pixels to check, so the test fails here and goes no further.
  ASSERT_TRUE(testing::rendererInstalled());
  // The tall letter sheet: every cell 306 × 396 holds a letter page exactly at scale 0.5.
  SharedBytes output = imposeMiniBooklet(fixtureDocument(8),
                                         {.paper = "letter", .landscape = true, .cropMarks = true});
  // The renderer counts pages from 1, unlike the inspection, which counts from 0.
  testing::Image front = testing::renderPage(output, 1);
  struct Cell {
    double x, y;
    int number;
    bool upsideDown;
  };
  // Corners are in points from the lower left of the sheet, so the upper row starts at 396.
  for (Cell cell : {Cell{0, 396, 8, false}, Cell{306, 396, 1, false}, Cell{0, 0, 5, true},
                    Cell{306, 0, 4, true}}) {
    SCOPED_TRACE(cell.number);
    // Three points are sampled down the middle of each 306 by 396 cell: its centre, 16 below its
    // top edge and 16 above its bottom edge. The colour at the centre tells which page landed
    // there. Black is expected at the page's own top, so finding it near the bottom of the cell,
    // with the page colour near the top, shows that the page was turned.
    double middle = cell.x + 153;
    const double nearTop = cell.y + 380;
    const double nearBottom = cell.y + 16;
    EXPECT_TRUE(testing::looksLike(front, middle, cell.y + 198, testing::pageColour(cell.number)));
    EXPECT_TRUE(
        testing::looksLike(front, middle, cell.upsideDown ? nearBottom : nearTop, testing::kBlack));
    EXPECT_TRUE(testing::looksLike(front, middle, cell.upsideDown ? nearTop : nearBottom,
                                   testing::pageColour(cell.number)));
  }
}

}  // namespace
}  // namespace plicora
