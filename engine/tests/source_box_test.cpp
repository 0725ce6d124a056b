// The source box of an imposition: each page is drawn clipped to the box chosen and fitted by that
// box's size, in the booklet and in the N-up grid alike.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "fixture_pdf.h"
#include "output_inspection.h"
#include "plicora/engine.h"
#include "rendering.h"

namespace plicora {
namespace {

using testing::boxArray;
using testing::Colour;

// One letter page whose boxes nest and differ in size: crop 300 x 612 at (100, 90), bleed
// 204 x 408 at (150, 192), trim 99 x 306 at (170, 249), art 66 x 153 at (180, 300). None is more
// than half as wide as tall, so each is fitted to the height of a 396 x 612 cell. The fixture
// page paints its whole media box; its black band, y 633.6 to 792, reaches into the crop box
// only.
SharedBytes pageWithEveryBox() {
  testing::FixturePdf fixture;
  fixture.addPage(1, {.entries = {{"/CropBox", boxArray({100, 90, 300, 612})},
                                  {"/BleedBox", boxArray({150, 192, 204, 408})},
                                  {"/TrimBox", boxArray({170, 249, 99, 306})},
                                  {"/ArtBox", boxArray({180, 300, 66, 153})}}});
  return fixture.bytes();
}

struct Layout {
  const char* name;
  std::function<SharedBytes(const SharedBytes&, const std::string& sourceBox)> impose;
  double cellX;  // the left edge of the 396 x 612 cell that holds the page
};

struct Box {
  const char* name;
  double scale;
  double dx;  // from the cell's left edge to the fitted box's
  double width;
  Colour nearTop;  // 12 points below the sheet's top edge
};

TEST(SourceBox, EachBoxIsDrawnClippedToItselfAndFittedByItsSize) {
  ASSERT_TRUE(testing::rendererInstalled());
  const Layout layouts[] = {
      // One page: the right half of the first face.
      {"booklet",
       [](const SharedBytes& source, const std::string& box) {
         return imposeBooklet(source, {.paper = "letter", .sourceBox = box});
       },
       396},
      {"nup",
       [](const SharedBytes& source, const std::string& box) {
         return imposeNUp(
             source,
             {.paper = "letter", .landscape = true, .cols = 2, .rows = 1, .sourceBox = box});
       },
       0},
  };
  const Box boxes[] = {
      // 612 / 612 = 1: 300 wide, (396 - 300) / 2 = 48 from the cell's edge; the band shows.
      {"crop", 1, 48, 300, testing::kBlack},
      // 612 / 408 = 1.5: 306 wide, 45 from the edge.
      {"bleed", 1.5, 45, 306, testing::pageColour(1)},
      // 612 / 306 = 2: 198 wide, 99 from the edge.
      {"trim", 2, 99, 198, testing::pageColour(1)},
      // 612 / 153 = 4: 264 wide, 66 from the edge.
      {"art", 4, 66, 264, testing::pageColour(1)},
  };
  const SharedBytes source = pageWithEveryBox();
  for (const Layout& layout : layouts) {
    for (const Box& box : boxes) {
      SCOPED_TRACE(std::string(layout.name) + ", " + box.name + " box");
      const SharedBytes output = layout.impose(source, box.name);
      testing::OutputInspection inspection(output);
      const std::vector<testing::DrawnPage> drawn = inspection.drawnPages(0);
      ASSERT_EQ(drawn.size(), 1u);
      const double left = layout.cellX + box.dx;
      testing::expectArea(drawn[0].area, {left, 0, box.width, 612});
      EXPECT_NEAR(drawn[0].placement[0], box.scale, 1e-9);
      // Inside the fitted box the page; beside it, where the rest of the page would show
      // unclipped, the white sheet.
      const testing::Image sheet = testing::renderPage(output, 1);
      const double right = left + box.width;
      EXPECT_TRUE(testing::looksLike(sheet, left + 8, 306, testing::pageColour(1)));
      EXPECT_TRUE(testing::looksLike(sheet, right - 8, 306, testing::pageColour(1)));
      EXPECT_TRUE(testing::looksLike(sheet, left - 8, 306, testing::kWhite));
      EXPECT_TRUE(testing::looksLike(sheet, right + 8, 306, testing::kWhite));
      EXPECT_TRUE(testing::looksLike(sheet, left + box.width / 2, 600, box.nearTop));
    }
  }
}

}  // namespace
}  // namespace plicora
