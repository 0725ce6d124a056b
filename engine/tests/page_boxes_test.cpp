// Page boxes with their inheritance, rotation, displayed size and the embedding matrix.
#include <gtest/gtest.h>

#include <cmath>

#include "fixture_pdf.h"
#include "output_inspection.h"
#include "page_boxes.h"

namespace plicora {
namespace {

using testing::boxArray;
using testing::FixturePdf;

// A tie between two quarter turns goes to the larger angle: 45 gives 90, -45 gives 0, and -135
// gives -90, which is reported as 270. Huge and infinite angles are expected to come out as 0
// instead of failing.
TEST(Rotation, NormalisesToAQuarterTurn) {
  const std::pair<double, int> cases[] = {
      {0, 0},     {90, 90},    {-90, 270}, {450, 90}, {45, 90},   {-45, 0},
      {135, 180}, {-135, 270}, {360, 0},   {44.9, 0}, {1e300, 0}, {INFINITY, 0},
  };
  for (auto [angle, expected] : cases) {
    EXPECT_EQ(normalizeRotation(angle), expected) << angle;
  }
}

TEST(Rotation, ExchangesWidthAndHeightAtAQuarterTurn) {
  // The rotation is passed in raw, so displayedSize() has to normalise it first: 45 counts as 90
  // and swaps the sides just as -90 does.
  const std::pair<double, Size> cases[] = {
      {0, {612, 792}}, {90, {792, 612}}, {180, {612, 792}}, {-90, {792, 612}}, {45, {792, 612}}};
  for (auto [rotation, expected] : cases) {
    EXPECT_EQ(displayedSize({{0, 0, 612, 792}, rotation}), expected) << rotation;
  }
}

TEST(EmbeddingMatrix, StandsEveryRotationUpright) {
  struct Case {
    Rect box;
    double rotation;
    Matrix expected;
  };
  // The matrix takes the turned box to the origin. In the last case x' = y - 20 and y' = 110 - x,
  // so the corner (10, 20) lands on (0, 100) and (110, 220) on (200, 0): a 100 x 200 box shown 200
  // wide and 100 high.
  const Case cases[] = {
      {{0, 0, 612, 792}, 90, {0, -1, 1, 0, 0, 612}},
      {{100, 100, 612, 792}, 0, {1, 0, 0, 1, -100, -100}},
      {{10, 20, 100, 200}, 180, {-1, 0, 0, -1, 110, 220}},
      {{10, 20, 100, 200}, 270, {0, 1, -1, 0, 220, -10}},
      {{10, 20, 100, 200}, 90, {0, -1, 1, 0, -20, 110}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(embeddingMatrix({c.box, c.rotation}), c.expected)
        << ::testing::PrintToString(c.box) << " turned " << c.rotation;
  }
}

// A fixture whose first page is read back after the test has built it.
class BoxFixture {
 public:
  FixturePdf fixture;
  // Serialises the fixture afresh and replaces document_, which destroys the document of the call
  // before. Finish the edits first, and keep no reference from one call across the next.
  const SourcePage& page() {
    document_.emplace(fixture.bytes());
    return document_->pages().at(0);
  }

 private:
  std::optional<SourceDocument> document_;
};

TEST(PageBoxes, MediaBoxCropBoxAndRotateAreInheritedButTrimBoxIsNot) {
  BoxFixture f;
  QPDFObjectHandle parent = f.fixture.newPagesNode({});
  parent.replaceKey("/MediaBox", boxArray({0, 0, 600, 800}));
  parent.replaceKey("/CropBox", boxArray({10, 10, 500, 700}));
  parent.replaceKey("/TrimBox", boxArray({20, 20, 100, 100}));
  parent.replaceKey("/Rotate", QPDFObjectHandle::newInteger(90));
  QPDFObjectHandle child = f.fixture.newPage(1);
  // newPage() gave the child its own /MediaBox, which would win over the parent's.
  child.removeKey("/MediaBox");
  f.fixture.appendKid(parent, child);
  f.fixture.appendKid(f.fixture.pagesRoot(), parent);
  const SourcePage& page = f.page();
  EXPECT_EQ(getMediaBox(page), (Rect{0, 0, 600, 800}));
  EXPECT_EQ(getCropBox(page), (Rect{10, 10, 500, 700}));
  // The parent's /TrimBox is passed over, so the answer is the crop box, itself inherited.
  EXPECT_EQ(getTrimBox(page), (Rect{10, 10, 500, 700}));
  EXPECT_EQ(getRotation(page), 90);
}

TEST(PageBoxes, AMissingBoxFallsBackToTheCropBoxThenTheMediaBox) {
  BoxFixture f;
  f.fixture.addPage(1, {{0, 0, 612, 792}, {{"/BleedBox", boxArray({5, 5, 600, 780})}}, true});
  const SourcePage& page = f.page();
  // With no /CropBox on the page, trim and art fall through to the media box; the /BleedBox that
  // is there must not stand in for them.
  for (const char* name : {"media", "crop", "trim", "art"}) {
    EXPECT_EQ(readBox(page, name), (Rect{0, 0, 612, 792})) << name;
  }
  EXPECT_EQ(readBox(page, "bleed"), (Rect{5, 5, 600, 780}));
  EXPECT_EQ(readPageInfo(page, "media").rotation, 0);
}

TEST(PageBoxes, ABoxWrittenWithItsCornersSwappedIsPutInOrder) {
  BoxFixture f;
  QPDFObjectHandle page = f.fixture.addPage(1);
  page.replaceKey("/MediaBox", QPDFObjectHandle::parse("[612 792 0 0]"));
  EXPECT_EQ(getMediaBox(f.page()), (Rect{0, 0, 612, 792}));
}

TEST(PageBoxes, AnUnknownSourceBoxNameFailsWithTheValidNames) {
  BoxFixture f;
  f.fixture.addPage(1);
  try {
    // The capital letter matters: names are matched with their case.
    readBox(f.page(), "Media");
    // Reached only if nothing was thrown; without it the test would pass in silence.
    FAIL();
  } catch (const EngineError& error) {
    EXPECT_STREQ(error.what(),
                 "Unknown source box \"Media\". Valid: media, crop, trim, bleed, art.");
  }
}

TEST(PageBoxes, UnreadableBoxesAndRotationsFailNamingThePage) {
  const std::pair<const char*, const char*> cases[] = {
      {"/MediaBox", "[0 0 612]"},
      {"/MediaBox", "(letter)"},
      {"/Rotate", "/Ninety"},
  };
  for (auto [key, value] : cases) {
    BoxFixture f;
    f.fixture.addPage(1).replaceKey(key, QPDFObjectHandle::parse(value));
    EXPECT_THROW(readPageInfo(f.page(), "media"), EngineError) << key << " " << value;
  }
  BoxFixture missing;
  // That was the one /MediaBox in the file, so nothing is left to inherit, and the lookup fails
  // instead of assuming a size.
  missing.fixture.addPage(1).removeKey("/MediaBox");
  EXPECT_THROW(getMediaBox(missing.page()), EngineError);
}

}  // namespace
}  // namespace plicora
