// Cropped pages read back: sizes, where the content lands, and pixels.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "fixture_pdf.h"
#include "output_inspection.h"
#include "plicora/engine.h"
#include "rendering.h"

namespace plicora {
namespace {

using testing::fixtureDocument;
using testing::FixturePdf;
using testing::OutputInspection;
using testing::PageSpec;

// The three bytes are no PDF, so a crop that tried to parse them would throw. NaN compares false
// with every number, so a check for margins of zero or less does not catch it by itself.
TEST(Crop, NoMarginReturnsTheInputWithoutReadingIt) {
  const SharedBytes notAPdf = shareBytes({'n', 'o', 't'});
  for (double margin : {0.0, -5.0, std::nan("")})
    EXPECT_EQ(cropMargins(notAPdf, margin), notAPdf);
  // A margin of 18 does ask for a crop here; the input still comes back because it has no pages.
  const SharedBytes empty = FixturePdf().bytes();
  EXPECT_EQ(cropMargins(empty, 18), empty);
}

TEST(Crop, AnInfiniteMarginFails) {
  EXPECT_THROW(cropMargins(fixtureDocument(1), HUGE_VAL), EngineError);
}

// The margin comes off twice in each direction: 612 - 2 * 18 = 576 and 792 - 2 * 18 = 756, swapped
// for the page turned by 90. Each side keeps at least 1 point: a margin of 306 leaves no width but
// 792 - 612 = 180 of height.
TEST(Crop, TheSameMarginComesOffEverySideOfThePageAsShown) {
  struct Case {
    const char* name;
    PageSpec page;
    double margin;
    Rect mediaBox;
  };
  const Case cases[] = {
      {"letter", {}, 18, {0, 0, 576, 756}},
      {"moved box", {.mediaBox = {100, 100, 612, 792}, .entries = {}}, 18, {0, 0, 576, 756}},
      {"turned",
       {.entries = {{"/Rotate", QPDFObjectHandle::newInteger(90)}}},
       18,
       {0, 0, 756, 576}},
      {"crop box ignored",
       {.entries = {{"/CropBox", testing::boxArray({36, 36, 540, 720})}}},
       18,
       {0, 0, 576, 756}},
      {"no width left", {}, 306, {0, 0, 1, 180}},
      {"nothing left", {}, 400, {0, 0, 1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FixturePdf source;
    source.addPage(1, c.page);
    // A second page shows that output page 2 draws source page 2 and not the first one again.
    source.addPage(2, c.page);
    const SharedBytes output = cropMargins(source.bytes(), c.margin);
    EXPECT_TRUE(testing::passesQpdfCheck(output));
    OutputInspection inspection(output);
    ASSERT_EQ(inspection.pageCount(), 2);
    EXPECT_EQ(inspection.drawnNumbers(1), std::vector<int>{2});
    EXPECT_EQ(inspection.mediaBox(0), c.mediaBox);
    // The turn is already part of the drawing and the new media box, so a /Rotate left behind
    // would turn the page again.
    QPDFObjectHandle page = inspection.pdf().getAllPages()[0];
    for (const char* key : {"/Rotate", "/CropBox", "/TrimBox", "/Annots"})
      EXPECT_FALSE(page.hasKey(key)) << key;
    // The page as shown, unscaled, its lower-left corner m points off the new page's.
    const testing::DrawnPage drawn = inspection.drawnPages(0).at(0);
    EXPECT_FALSE(drawn.upsideDown);
    EXPECT_NEAR(drawn.area.x, -c.margin, 1e-9);
    EXPECT_NEAR(drawn.area.y, -c.margin, 1e-9);
    // The sum is 1404 whether the page lies upright or turned, so one check serves every case. It
    // also shows that the crop box did not shrink what is drawn.
    EXPECT_NEAR(drawn.area.width + drawn.area.height, 612 + 792, 1e-9);
  }
}

TEST(Crop, APageThatCannotBeEmbeddedBecomesABlankPageOfTheCroppedSize) {
  FixturePdf source;
  source.addPage(1, {.entries = {}, .withContents = false});
  OutputInspection inspection(cropMargins(source.bytes(), 36));
  EXPECT_EQ(inspection.mediaBox(0), (Rect{0, 0, 540, 720}));
  EXPECT_TRUE(inspection.drawnPages(0).empty());
}

TEST(CropPixels, ContentMovesByTheMargin) {
  ASSERT_TRUE(testing::rendererInstalled());
  // The fixture's black band covers the top fifth of the letter page: y 633.6 to 792. Cut by
  // 36 points, the 720-point page shows it from y 597.6 to its top.
  testing::Image page = testing::renderPage(cropMargins(fixtureDocument(1), 36), 1);
  // The points at 608 and 588 lie about 10 points either side of the band's edge at 597.6. Had the
  // content stayed in place, with the edge at 633.6, the point at 608 would show the page colour.
  EXPECT_TRUE(testing::looksLike(page, 270, 700, testing::kBlack));
  EXPECT_TRUE(testing::looksLike(page, 270, 608, testing::kBlack));
  EXPECT_TRUE(testing::looksLike(page, 270, 588, testing::pageColour(1)));
  EXPECT_TRUE(testing::looksLike(page, 4, 4, testing::pageColour(1)));
}

}  // namespace
}  // namespace plicora
