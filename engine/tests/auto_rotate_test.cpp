// autoRotate: pages whose displayed orientation differs from their cell's turn a quarter
// counter-clockwise before they are fitted; square pages never turn.
#include <gtest/gtest.h>

#include <map>

#include "fixture_pdf.h"
#include "output_inspection.h"
#include "rendering.h"

namespace plicora {
namespace {

using testing::FixturePdf;
using testing::OutputInspection;

// Page 1 portrait, 2 landscape, 3 square, 4 portrait shown landscape by /Rotate 90.
SharedBytes mixedOrientations() {
  FixturePdf fixture;
  fixture.addPage(1, {.mediaBox = testing::kLetter, .entries = {}});
  fixture.addPage(2, {.mediaBox = {0, 0, 792, 612}, .entries = {}});
  fixture.addPage(3, {.mediaBox = {0, 0, 600, 600}, .entries = {}});
  fixture.addPage(4, {.mediaBox = testing::kLetter,
                      .entries = {{"/Rotate", QPDFObjectHandle::newInteger(90)}}});
  return fixture.bytes();
}

// Where the top of a drawn page points on the sheet.
std::string upDirection(const Matrix& placement) {
  const double upX = placement[2];
  const double upY = placement[3];
  if (std::abs(upX) > std::abs(upY)) {
    return upX > 0 ? "right" : "left";
  }
  return upY > 0 ? "up" : "down";
}

std::map<int, std::string> upDirections(OutputInspection& output) {
  std::map<int, std::string> directions;
  for (int face = 0; face < output.pageCount(); ++face) {
    for (const testing::DrawnPage& page : output.drawnPages(face)) {
      directions[page.number] = upDirection(page.placement);
    }
  }
  return directions;
}

TEST(AutoRotate, PagesOfTheOtherOrientationTurnCounterClockwise) {
  struct Case {
    const char* layout;
    const char* options;
    std::map<int, std::string> up;
  };
  const Case cases[] = {
      // Tall cells: the landscape page and the page turned by /Rotate turn.
      {"nup",
       R"({"paper": "letter", "cols": 2, "rows": 2, "autoRotate": true})",
       {{1, "up"}, {2, "left"}, {3, "up"}, {4, "left"}}},
      {"nup",
       R"({"paper": "letter", "cols": 2, "rows": 2})",
       {{1, "up"}, {2, "up"}, {3, "up"}, {4, "up"}}},
      // Wide cells: the portrait page turns.
      {"nup",
       R"({"paper": "letter", "cols": 1, "rows": 4, "autoRotate": true})",
       {{1, "left"}, {2, "up"}, {3, "up"}, {4, "up"}}},
      // Booklet halves of a wide sheet are tall; the backs' pages 2 and 3 sit on the back face.
      {"booklet",
       R"({"paper": "letter", "autoRotate": true})",
       {{1, "up"}, {2, "left"}, {3, "up"}, {4, "left"}}},
      {"booklet",
       R"({"paper": "letter", "autoRotate": true, "flipBacks": true})",
       {{1, "up"}, {2, "right"}, {3, "down"}, {4, "left"}}},
      // Mini-booklet quarters of a wide sheet are wide; the lower row is upside down.
      {"mini",
       R"({"paper": "letter", "autoRotate": true})",
       {{1, "left"}, {2, "up"}, {3, "down"}, {4, "down"}}},
  };
  const SharedBytes source = mixedOrientations();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.layout) + " " + c.options);
    OutputInspection output(imposeWithJsonOptions(c.layout, source, c.options));
    EXPECT_EQ(upDirections(output), c.up);
  }
}

TEST(AutoRotate, ATurnedPageFillsItsCell) {
  const SharedBytes output =
      imposeWithJsonOptions("nup", mixedOrientations(),
                            R"({"paper": "letter", "cols": 2, "rows": 1, "autoRotate": true})");
  // The landscape page turned stands 612 wide and 792 high: half size fills the 306-point cell.
  testing::expectArea(OutputInspection(output).drawnPages(0)[1].area, {306, 198, 306, 396});
  ASSERT_TRUE(testing::rendererInstalled());
  const testing::Image sheet = testing::renderPage(output, 1);
  // Its black band, the top fifth, lies on the left; its colour fills the rest.
  EXPECT_TRUE(testing::looksLike(sheet, 320, 396, testing::kBlack));
  EXPECT_TRUE(testing::looksLike(sheet, 500, 396, testing::pageColour(2)));
  // The portrait page beside it stays upright, band on top.
  EXPECT_TRUE(testing::looksLike(sheet, 153, 580, testing::kBlack));
  EXPECT_TRUE(testing::looksLike(sheet, 153, 300, testing::pageColour(1)));
}

}  // namespace
}  // namespace plicora
