// What the content writer and the sheet drawing functions append to a face.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "geometry.h"
#include "output_document.h"
#include "output_inspection.h"

namespace plicora {
namespace {

using testing::multiply;
using testing::transform;

TEST(NumberFormat, ShortExactDecimalsWithoutExponents) {
  // PDF numbers have no exponent form, so very small and very large values are spelled out in
  // full. Negative zero loses its sign, and 393 / 612 keeps enough digits to read back as the same
  // double.
  const std::pair<double, const char*> cases[] = {
      {0, "0"},
      {-0.0, "0"},
      {612, "612"},
      {-108, "-108"},
      {0.5, "0.5"},
      {0.1, "0.1"},
      {1e-7, "0.0000001"},
      {1e21, "1000000000000000000000"},
      {393.0 / 612, "0.6421568627450981"},
  };
  for (auto [value, text] : cases) {
    EXPECT_EQ(formatNumber(value), text) << "for " << text;
  }
  // NaN and the infinities have no spelling in a PDF, so they throw before reaching the content.
  for (double bad : {NAN, INFINITY, -INFINITY}) {
    EXPECT_THROW(formatNumber(bad), EngineError);
  }
}

// A face of a document without source pages: its content is what the sheet drawing writes, and
// a placed page leaves its place blank.
class ContentCanvas : public FaceCanvas {
 public:
  explicit ContentCanvas(OutputPage& page) : page_(page) {}
  void saveState() override { page_.saveState(); }
  void restoreState() override { page_.restoreState(); }
  void concat(const Matrix& matrix) override { page_.concat(matrix); }
  void drawPage(const LayoutPage&, double, double, double) override {}
  void drawLine(Point start, Point end, double thickness, Rgb colour) override {
    page_.drawLine(start, end, thickness, colour);
  }
  void drawRectangle(const Rect& rect, double width, Rgb colour) override {
    page_.drawRectangle(rect, width, colour);
  }
  void drawText(const HelveticaText&) override {}
  void placeOrigin(const Rect&) override {}

 private:
  OutputPage& page_;
};

// The members are initialised in the order declared, and each needs the one before: the document
// makes the page, and the canvas holds a reference to that page. Reordering them would break this.
struct Face {
  OutputDocument document;
  OutputPage& output = document.addPage({792, 612});
  ContentCanvas page{output};
};

// Runs the drawing on a fresh 792 x 612 face and returns its content as plain operators, since
// getStreamData() undoes the compression. An empty string means that nothing at all was written,
// not even a q.
std::string drawn(const std::function<void(FaceCanvas&)>& draw) {
  Face face;
  draw(face.page);
  FlateCompressor flate;
  face.output.writeContent(flate);
  std::shared_ptr<Buffer> data = face.output.object().getKey("/Contents").getStreamData();
  return {reinterpret_cast<const char*>(data->getBuffer()), data->getSize()};
}

// The current matrix after every cm of the content, q and Q aside.
Matrix composed(const std::string& content) {
  std::istringstream in(content);
  std::vector<double> operands;
  Matrix ctm{1, 0, 0, 1, 0, 0};
  for (std::string token; in >> token;) {
    if (token == "cm") {
      // The new matrix goes on the left because a cm acts on points before the matrices already in
      // force.
      ctm = multiply({operands[0], operands[1], operands[2], operands[3], operands[4], operands[5]},
                     ctm);
    }
    // A token counts as a number if it ends in a digit and is not a name, which keeps a name such
    // as /P0 out of std::stod. Other tokens clear the list, so a cm finds just its own six
    // operands.
    bool number = token[0] != '/' && std::isdigit(static_cast<unsigned char>(token.back()));
    if (number) {
      operands.push_back(std::stod(token));
    } else {
      operands.clear();
    }
  }
  return ctm;
}

TEST(SheetTransform, MovesAPointAsAHalfTurnAMirrorOrBoth) {
  struct Case {
    bool rotate180;
    bool mirror;
    Point lands;
  };
  // On a 792 x 612 sheet the half turn takes (100, 50) to (792 - 100, 612 - 50) = (692, 562). The
  // mirror changes x alone, so the two together restore x to 100 and leave y at 562.
  const Case cases[] = {
      {true, false, {692, 562}}, {false, true, {692, 50}}, {true, true, {100, 562}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rotate180 && c.mirror ? "half turn and mirror"
                 : c.rotate180           ? "half turn"
                                         : "mirror");
    std::string content = drawn([&](FaceCanvas& page) {
      EXPECT_TRUE(beginSheetTransform(page, {792, 612}, c.rotate180, c.mirror));
    });
    Point lands = transform(composed(content), {100, 50});
    EXPECT_DOUBLE_EQ(lands.x, c.lands.x);
    EXPECT_DOUBLE_EQ(lands.y, c.lands.y);
    EXPECT_EQ(content.substr(0, 2), "q\n");
  }
  // With neither flag set, beginSheetTransform() reports that it opened nothing, and its result
  // tells endSheetTransform() to write no Q; otherwise the q and Q would not balance.
  EXPECT_EQ(drawn([](FaceCanvas& page) {
              endSheetTransform(page, beginSheetTransform(page, {792, 612}, false, false));
            }),
            "");
  // The later cm acts first: (100, 50) becomes (-100, -50), and the shift by (792, 612) then
  // brings it back onto the sheet at (692, 562).
  EXPECT_EQ(drawn([](FaceCanvas& page) {
              endSheetTransform(page, beginSheetTransform(page, {792, 612}, true, false));
            }),
            "q\n1 0 0 1 792 612 cm\n-1 0 0 -1 0 0 cm\nQ\n");
}

TEST(DrawRotated180, TurnsAboutTheCellCentre) {
  LayoutPage entry{{{0, 0, 612, 792}, 0}, 0};
  std::optional<Placement> placed;
  std::string content = drawn([&](FaceCanvas& page) {
    placed = drawRotated180(page, &entry, {0, 0, 396, 306});
  });
  // The canvas writes nothing for the placed page, so the content holds the turn alone, without
  // the fit. The cell's centre is (198, 153), hence (10, 20) goes to (396 - 10, 306 - 20).
  Point lands = transform(composed(content), {10, 20});
  EXPECT_DOUBLE_EQ(lands.x, 386);
  EXPECT_DOUBLE_EQ(lands.y, 286);
  ASSERT_TRUE(placed);
  // The fit takes the smaller ratio: 306 / 792 is about 0.386, against 396 / 612, about 0.647.
  EXPECT_NEAR(placed->scale, 306.0 / 792, 1e-12);
  EXPECT_EQ(drawn([](FaceCanvas& page) { drawRotated180(page, nullptr, {0, 0, 396, 306}); }), "");
}

TEST(DrawPlaced, NoEntryDrawsNothingAndAnInvalidScaleFails) {
  LayoutPage blank{{{0, 0, 612, 792}, 0}, 0};
  EXPECT_EQ(drawn([](FaceCanvas& page) {
              EXPECT_FALSE(drawPlaced(page, nullptr, {0, 0, 1, 1}));
            }),
            "");
  // A real entry is passed here, because a null one returns without drawing whatever the scale.
  Face face;
  EXPECT_THROW(drawPlaced(face.page, &blank, {0, 0, 396, 612}, "huge"), EngineError);
}

TEST(CropMarks, EightLinesTwoAtEachCorner) {
  std::string content = drawn([](FaceCanvas& page) { drawCropMarks(page, {792, 612}); });
  // The marks are 18 points long and lie 4 points in from the sheet's edges. They come as a
  // horizontal and a vertical one for each corner: bottom left, bottom right, top left, top right.
  const char* expected[] = {"0 4 m\n18 4 l",        "4 0 m\n4 18 l",       "792 4 m\n774 4 l",
                            "788 0 m\n788 18 l",    "0 608 m\n18 608 l",   "4 612 m\n4 594 l",
                            "792 608 m\n774 608 l", "788 612 m\n788 594 l"};
  std::size_t at = 0;
  for (const char* line : expected) {
    // Searching on from the last hit checks the order too. After one miss the position is npos, so
    // the lines that follow are reported as missing as well.
    at = content.find(line, at);
    EXPECT_NE(at, std::string::npos) << line;
  }
  EXPECT_TRUE(content.starts_with("q\n0 0 0 RG\n0.5 w\n[] 0 d\n0 4 m\n18 4 l\nS\nQ\n"));
}

// A stroke is centred on its path, so a border 1 point wide is inset by half a point on each side:
// 306 x 792 becomes 305 x 791 at (0.5, 0.5), and the ink ends at the cell's edge.
TEST(CellBorder, LiesInsideTheCellInMidGrey) {
  EXPECT_EQ(drawn([](FaceCanvas& page) {
              drawCellBorder(page, {0, 0, 306, 792}, 1);
            }),
            "q\n0.5 0.5 0.5 RG\n1 w\n[] 0 d\n0.5 0.5 305 791 re\nS\nQ\n");
}

TEST(Colour, ComponentsWithinZeroToOneAreWrittenAsTheyAreOthersFail) {
  EXPECT_EQ(drawn([](FaceCanvas& page) {
              page.drawLine({0, 0}, {1, 1}, 1, makeRgb(0, 0.5, 1));
            }),
            "q\n0 0.5 1 RG\n1 w\n[] 0 d\n0 0 m\n1 1 l\nS\nQ\n");
  // Values out of range are refused, not clamped to the nearest end.
  EXPECT_THROW(makeRgb(1.5, 0, 0), EngineError);
  EXPECT_THROW(makeRgb(0, -0.1, 0), EngineError);
}

}  // namespace
}  // namespace plicora
