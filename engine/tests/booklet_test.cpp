// Imposed booklets read back: pages, boxes, where each source page lands, and pixels.
#include <gtest/gtest.h>

#include "fixture_pdf.h"
#include "output_inspection.h"
#include "plicora/engine.h"
#include "rendering.h"

namespace plicora {
namespace {

using testing::fixtureDocument;
using testing::OutputInspection;

using testing::expectArea;
using Numbers = std::vector<int>;

std::vector<Numbers> facesOf(const SharedBytes& output) {
  return OutputInspection(output).drawnNumbersOfEveryPage();
}

TEST(Booklet, EightLetterPagesOnFourFacesOfTheWideSheet) {
  SharedBytes output = imposeBooklet(fixtureDocument(8), {.paper = "letter"});
  EXPECT_EQ(facesOf(output), (std::vector<Numbers>{{8, 1}, {2, 7}, {6, 3}, {4, 5}}));
  OutputInspection inspection(output);
  EXPECT_EQ(inspection.mediaBox(0), (Rect{0, 0, 792, 612}));
  std::vector<testing::DrawnPage> drawn = inspection.drawnPages(0);
  expectArea(drawn[0].area, {0, 49.76, 396, 512.47});
  expectArea(drawn[1].area, {396, 49.76, 396, 512.47});
  EXPECT_FALSE(drawn[0].upsideDown);
  EXPECT_TRUE(testing::passesQpdfCheck(output));
}

TEST(Booklet, FlipBacksTurnsBackFacesAsWholes) {
  SharedBytes output = imposeBooklet(fixtureDocument(8), {.paper = "letter", .flipBacks = true});
  OutputInspection inspection(output);
  std::vector<testing::DrawnPage> back = inspection.drawnPages(1);
  ASSERT_EQ(back.size(), 2u);
  // p2 was planned on the left, p7 on the right; turned, p7 is on the left, upside down.
  EXPECT_EQ(back[1].number, 7);
  EXPECT_TRUE(back[1].upsideDown);
  expectArea(back[1].area, {0, 49.76, 396, 512.47});
  EXPECT_FALSE(inspection.drawnPages(0)[0].upsideDown);
}

TEST(Booklet, MirrorCreepAndGutterMoveTheCells) {
  SharedBytes output =
      imposeBooklet(fixtureDocument(16), {.paper = "letter", .creepPt = 1, .gutterPt = 10});
  // Innermost sheet's front: inset 3, cells (3, 0, 383, 612) and (406, 0, 383, 612). A letter
  // page fitted in one: scale 383/612, 495.65 tall, 58.18 above and below.
  std::vector<testing::DrawnPage> inner = OutputInspection(output).drawnPages(6);
  expectArea(inner[0].area, {3, 58.18, 383, 495.65});
  expectArea(inner[1].area, {406, 58.18, 383, 495.65});

  SharedBytes mirrored = imposeBooklet(fixtureDocument(8), {.paper = "letter", .mirror = true});
  std::vector<testing::DrawnPage> face = OutputInspection(mirrored).drawnPages(0);
  EXPECT_EQ(face[0].number, 8);
  EXPECT_TRUE(face[0].mirrored);
  expectArea(face[0].area, {396, 49.76, 396, 512.47});
}

// Nested sheets push the inner ones out at the fore-edge: the pages of each sheet move one creep
// step nearer the fold than those of the sheet around it. Letter pages fitted by their width.
TEST(Booklet, CreepMovesThePagesOfTheInnerSheetsTowardTheFold) {
  struct Sheet {
    int face;  // the sheet's front; its back follows
    double leftX, width;
  };
  const Sheet sheets[] = {{0, 0, 396}, {2, 1, 395}, {4, 2, 394}, {6, 3, 393}};
  OutputInspection output(imposeBooklet(fixtureDocument(16), {.paper = "letter", .creepPt = 1}));
  for (const Sheet& sheet : sheets) {
    for (int face : {sheet.face, sheet.face + 1}) {
      std::vector<testing::DrawnPage> drawn = output.drawnPages(face);
      ASSERT_EQ(drawn.size(), 2u) << face;
      const double scale = sheet.width / 612;
      EXPECT_NEAR(drawn[0].placement[0], scale, 1e-9) << face;
      expectArea(drawn[0].area, {sheet.leftX, (612 - 792 * scale) / 2, sheet.width, 792 * scale});
      expectArea(drawn[1].area, {396, (612 - 792 * scale) / 2, sheet.width, 792 * scale});
    }
  }
}

TEST(Booklet, NegativeCreepOrGutterIsRefused) {
  const std::pair<BookletOptions, const char*> cases[] = {
      {{.paper = "letter", .creepPt = -3}, "Creep must be 0 pt or more, not -3"},
      {{.paper = "letter", .creepPt = -0.5}, "Creep must be 0 pt or more, not -0.5"},
      {{.paper = "letter", .gutterPt = -5}, "Gutter must be 0 pt or more, not -5"},
  };
  for (const auto& [options, message] : cases) {
    EXPECT_EQ(testing::messageOf([&] { imposeBooklet(fixtureDocument(4), options); }), message);
  }
  EXPECT_EQ(testing::messageOf(
                [] { imposeMiniBooklet(fixtureDocument(8), {.paper = "a4", .gutterPt = -5}); }),
            "Gutter must be 0 pt or more, not -5");
}

TEST(Booklet, CropMarksOnEveryFaceAlsoAnEmptyOne) {
  SharedBytes output = imposeBooklet(fixtureDocument(1), {.paper = "letter", .cropMarks = true});
  OutputInspection inspection(output);
  ASSERT_EQ(inspection.pageCount(), 2);
  std::string empty = inspection.content(1);
  EXPECT_NE(empty.find("788 612 m\n788 594 l\nS\n"), std::string::npos);
}

// The pages drawn on the face whose cells are the narrowest: the sheet that carries the
// widest creep inset.
std::vector<testing::DrawnPage> narrowestFace(const SharedBytes& output) {
  OutputInspection inspection(output);
  std::vector<testing::DrawnPage> narrowest;
  for (int i = 0; i < inspection.pageCount(); ++i) {
    std::vector<testing::DrawnPage> drawn = inspection.drawnPages(i);
    if (!drawn.empty() && (narrowest.empty() || drawn[0].area.width < narrowest[0].area.width)) {
      narrowest = drawn;
    }
  }
  return narrowest;
}

TEST(Booklet, ACreepThatLeavesNoWidthFailsNamingTheLargestThatFits) {
  // 16 pages: four sheets, the innermost inset by 3 steps; a half is 396 points wide.
  try {
    imposeBooklet(fixtureDocument(16), {.paper = "letter", .creepPt = 200});
    FAIL();
  } catch (const EngineError& error) {
    EXPECT_STREQ(error.what(),
                 "Creep of 200 pt is too large: the innermost sheet's pages would have no width. "
                 "The largest creep that fits is 131.99 pt.");
  }
  // At the largest creep the widest inset is 3 x 131.99 = 395.97: its cells keep 0.03 of the
  // half, each holding a letter page 0.04 tall in the middle of the sheet's height.
  const std::vector<testing::DrawnPage> narrowest =
      narrowestFace(imposeBooklet(fixtureDocument(16), {.paper = "letter", .creepPt = 131.99}));
  ASSERT_EQ(narrowest.size(), 2u);
  expectArea(narrowest[0].area, {395.97, 305.98, 0.03, 0.04});
  expectArea(narrowest[1].area, {396, 305.98, 0.03, 0.04});
  EXPECT_THROW(imposeBooklet(fixtureDocument(16), {.paper = "letter", .creepPt = 132}),
               EngineError);
}

TEST(Booklet, FailsForAnUnknownPaperOrSourceBox) {
  try {
    imposeBooklet(fixtureDocument(2), {});
    FAIL();
  } catch (const EngineError& error) {
    EXPECT_TRUE(std::string(error.what()).starts_with("Unknown paper \"\".")) << error.what();
  }
  EXPECT_THROW(imposeBooklet(fixtureDocument(2), {.paper = "letter", .sourceBox = "page"}),
               EngineError);
  EXPECT_THROW(imposeBooklet(fixtureDocument(2), {.paper = "letter", .signaturePages = 4.5}),
               EngineError);
}

TEST(Booklet, APageWithoutAreaLeavesItsHalfBlankAndNoNumberThatIsNotFinite) {
  testing::FixturePdf fixture;
  fixture.addPage(1);
  fixture.addPage(2, {{0, 0, 612, 0}, {}, true});
  SharedBytes output = imposeBooklet(fixture.bytes(), {.paper = "letter"});
  OutputInspection inspection(output);
  EXPECT_EQ(inspection.drawnNumbers(0), (Numbers{1}));
  EXPECT_EQ(inspection.drawnNumbers(1), (Numbers{}));
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(inspection.content(i).find_first_of("ni"), std::string::npos);
  }
  EXPECT_TRUE(testing::passesQpdfCheck(output));
}

TEST(Booklet, SamePagesFromTheSameInput) {
  SharedBytes source = fixtureDocument(4);
  OutputInspection first(imposeBooklet(source, {.paper = "a5"}));
  OutputInspection second(imposeBooklet(source, {.paper = "a5"}));
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(first.content(i), second.content(i));
  }
}

// Samples the middle of a half and points near the top and bottom of the page drawn there.
void expectPageInHalf(const testing::Image& image, double halfX, int number, bool upsideDown) {
  SCOPED_TRACE("page " + std::to_string(number));
  double middle = halfX + 198;
  EXPECT_TRUE(testing::looksLike(image, middle, 306, testing::pageColour(number)));
  // A letter page fitted in a half spans y 49.76 … 562.24; its band is its top fifth.
  const double nearTop = 540;
  const double nearBottom = 72;
  EXPECT_TRUE(
      testing::looksLike(image, middle, upsideDown ? nearBottom : nearTop, testing::kBlack));
  EXPECT_TRUE(testing::looksLike(image, middle, upsideDown ? nearTop : nearBottom,
                                 testing::pageColour(number)));
}

TEST(BookletPixels, PagesLandInTheirHalvesAndBacksTurnUpsideDown) {
  ASSERT_TRUE(testing::rendererInstalled());
  SharedBytes output = imposeBooklet(fixtureDocument(8), {.paper = "letter", .flipBacks = true});
  testing::Image front = testing::renderPage(output, 1);
  expectPageInHalf(front, 0, 8, false);
  expectPageInHalf(front, 396, 1, false);
  testing::Image back = testing::renderPage(output, 2);
  expectPageInHalf(back, 0, 7, true);
  expectPageInHalf(back, 396, 2, true);
  // Outside the fitted page the sheet stays white.
  EXPECT_TRUE(testing::looksLike(front, 198, 20, testing::kWhite));
}

}  // namespace
}  // namespace plicora
