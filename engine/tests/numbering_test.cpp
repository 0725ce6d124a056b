// Numbered pages read back: page boxes, the text drawn, its font and ink, and pixels.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <set>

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
using ::testing::StartsWith;
using ::testing::StrEq;
using ::testing::ThrowsMessage;

// A number as drawn: the text object's colour, font size, start and shown bytes.
struct ShownNumber {
  // Kept as the text that stood before the rg operator, so a comparison also covers how the
  // components are written out.
  std::string colour;
  double size = 0;
  double x = 0;
  double y = 0;
  std::string text;
};

// Reads two hex digits per byte, so "31" becomes the character 1. A single digit left at the end
// is ignored.
std::string fromHex(const std::string& hex) {
  std::string text;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    text += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return text;
}

// Finds numbers by the exact sequence of operators the engine writes: colour, font, matrix,
// string. If that sequence or its line breaks change, nothing matches and the result is empty, so
// the pattern has to change together with the drawing code.
std::vector<ShownNumber> shownNumbers(OutputInspection& inspection, int index) {
  // In this regex grammar a dot does not match a line break, so the colour group stays on its own
  // line. The 1 0 0 1 in the matrix accepts only unscaled, unturned text.
  static const std::regex kTextObject(
      "BT\n(.*) rg\n/\\S+ (\\S+) Tf\n1 0 0 1 (\\S+) (\\S+) Tm\n<([0-9A-F]*)> Tj\nET\n");
  // The iterator and its matches point into this string, so it has to be a named variable that
  // lives through the whole loop.
  const std::string content = inspection.content(index);
  std::vector<ShownNumber> shown;
  for (std::sregex_iterator it(content.begin(), content.end(), kTextObject), end; it != end; ++it) {
    const std::smatch& m = *it;
    shown.push_back({m[1], std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), fromHex(m[5])});
  }
  return shown;
}

// A fatal assertion cannot be used in a function that returns a value. On a page without a number
// this records the failure and returns a blank record, so the caller does not index an empty
// vector.
ShownNumber onlyNumber(OutputInspection& inspection, int index) {
  const std::vector<ShownNumber> shown = shownNumbers(inspection, index);
  EXPECT_EQ(shown.size(), 1u) << "page index " << index;
  return shown.empty() ? ShownNumber{} : shown[0];
}

// With default options the number is centred at the bottom in 10-point type. Helvetica's digits
// are all 0.556 of the size wide, so every page has the same start: 306 - 5.56 / 2 = 303.22.
TEST(Numbering, DefaultsOnThreeLetterPages) {
  const SharedBytes output = numberPages(fixtureDocument(3));
  EXPECT_TRUE(testing::passesQpdfCheck(output));
  OutputInspection inspection(output);
  ASSERT_EQ(inspection.pageCount(), 3);
  // Collects object identities instead of names, since separate pages may give one shared font
  // object different resource names.
  std::set<QPDFObjGen> fonts;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(inspection.mediaBox(i), (Rect{0, 0, 612, 792}));
    EXPECT_EQ(inspection.drawnNumbers(i), std::vector<int>{i + 1});
    const ShownNumber number = onlyNumber(inspection, i);
    EXPECT_EQ(number.text, std::to_string(i + 1));
    EXPECT_DOUBLE_EQ(number.x, 303.22);
    EXPECT_DOUBLE_EQ(number.y, 24);
    EXPECT_EQ(number.size, 10);
    EXPECT_EQ(number.colour, "0.3333333333333333 0.3333333333333333 0.3333333333333333");
    QPDFObjectHandle page = inspection.pdf().getAllPages()[i];
    QPDFObjectHandle resources = page.getKey("/Resources");
    for (auto [name, font] : resources.getKey("/Font").ditems())
      fonts.insert(font.getObjGen());
    for (auto [name, state] : resources.getKey("/ExtGState").ditems())
      EXPECT_EQ(state.getKey("/ca").getNumericValue(), 1);
  }
  // One standard Helvetica for the whole document, with no font program in the file.
  ASSERT_EQ(fonts.size(), 1u);
  QPDFObjectHandle font = inspection.pdf().getObject(*fonts.begin());
  // Comparing the whole dictionary also shows that it has no font descriptor, which is where an
  // embedded font program would hang.
  EXPECT_EQ(font.unparseResolved(),
            "<< /BaseFont /Helvetica /Encoding /WinAnsiEncoding /Subtype /Type1 /Type /Font >>");
  EXPECT_EQ(inspection.pdf().getPDFVersion(), "1.7");
}

TEST(Numbering, TextAndStartFollowOptionsAndPageParity) {
  struct Case {
    const char* name;
    int pages;
    NumberingOptions options;
    int index;
    std::string text;
    double x;
    double y;
  };
  // Where each position puts a number is the table of numbering_text_test.cpp; here the page
  // decides the parity. A number starts at (612 - width) / 2 on a letter page; widths in
  // Helvetica 10: "1 of 10" 30.58, "10 of 10" 36.14, "Page 3" 31.29 (31.69 less 0.40 for the
  // kerned "Pa"), "{N}" 13.90.
  const Case cases[] = {
      {"outer, right-hand", 3, {.position = "bottomOuter"}, 0, "1", 582.44, 24},
      {"outer, left-hand", 3, {.position = "bottomOuter"}, 1, "2", 24, 24},
      {"skipped parity", 3, {.position = "bottomOuter", .skipFirst = 1}, 1, "1", 24, 24},
      {"first of ten", 12, {.skipFirst = 2, .format = "{n} of {total}"}, 2, "1 of 10", 290.71, 24},
      {"last of ten", 12, {.skipFirst = 2, .format = "{n} of {total}"}, 11, "10 of 10", 287.93, 24},
      {"start at 5", 10, {.startAt = 5, .format = "{n} of {total}"}, 9, "14 of 10", 287.93, 24},
      {"kerned", 3, {.format = "Page {n}"}, 2, "Page 3", 290.355, 24},
      {"unknown token", 1, {.format = "{N}"}, 0, "{N}", 299.05, 24},
      {"empty format", 1, {.format = ""}, 0, "1", 303.22, 24},
      {"size and margin", 1, {.fontSizePt = 20, .marginPt = 10}, 0, "1", 300.44, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OutputInspection inspection(numberPages(fixtureDocument(c.pages), c.options));
    const ShownNumber number = onlyNumber(inspection, c.index);
    EXPECT_EQ(number.text, c.text);
    EXPECT_NEAR(number.x, c.x, 1e-9);
    EXPECT_NEAR(number.y, c.y, 1e-9);
  }
}

// Skipping leaves out the number, not the page's content. The first page after the skipped ones
// gets 1, so the fourth page shows 2.
TEST(Numbering, SkippedPagesAreCopiedWithoutANumber) {
  OutputInspection inspection(numberPages(fixtureDocument(4), {.skipFirst = 2}));
  EXPECT_TRUE(shownNumbers(inspection, 0).empty());
  EXPECT_TRUE(shownNumbers(inspection, 1).empty());
  EXPECT_EQ(inspection.drawnNumbers(1), std::vector<int>{2});
  EXPECT_EQ(onlyNumber(inspection, 3).text, "2");
}

TEST(Numbering, EachPageKeepsItsMediaBoxAndIsShownUpright) {
  struct Case {
    const char* name;
    PageSpec page;
    Rect mediaBox;
    double x;
    double y;
  };
  const Case cases[] = {
      {"turned",
       {.entries = {{"/Rotate", QPDFObjectHandle::newInteger(90)}}},
       {0, 0, 792, 612},
       393.22,
       24},
      {"moved",
       {.mediaBox = {100, 100, 612, 792}, .entries = {}},
       {100, 100, 612, 792},
       403.22,
       124},
      {"cropped",
       {.entries = {{"/CropBox", testing::boxArray({36, 36, 540, 720})}}},
       {0, 0, 612, 792},
       303.22,
       24},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FixturePdf source;
    source.addPage(1, c.page);
    OutputInspection inspection(numberPages(source.bytes()));
    EXPECT_EQ(inspection.mediaBox(0), c.mediaBox);
    QPDFObjectHandle page = inspection.pdf().getAllPages()[0];
    for (const char* key : {"/Rotate", "/CropBox", "/TrimBox", "/BleedBox", "/ArtBox", "/Annots"})
      EXPECT_FALSE(page.hasKey(key)) << key;
    const testing::DrawnPage drawn = inspection.drawnPages(0).at(0);
    EXPECT_FALSE(drawn.upsideDown);
    EXPECT_NEAR(drawn.area.x, c.mediaBox.x, 1e-9);
    EXPECT_NEAR(drawn.area.width, c.mediaBox.width, 1e-9);
    const ShownNumber number = onlyNumber(inspection, 0);
    EXPECT_NEAR(number.x, c.x, 1e-9);
    EXPECT_NEAR(number.y, c.y, 1e-9);
  }
}

// Each step repairs the fault just reported and expects the next one, which pins the order: text
// encoding, position, colour components, opacity.
TEST(Numbering, ChecksRunAtTheFirstNumberedPageInTheirOrder) {
  const SharedBytes source = fixtureDocument(3);
  const NumberingOptions allWrong{
      .position = "middle", .format = "\u4e2d {n}", .colorRGBA = {2, 0, 0, 1}};
  EXPECT_THAT([&] { numberPages(source, allWrong); },
              ThrowsMessage<EngineError>(StrEq("WinAnsi cannot encode \"\u4e2d\" (0x4e2d)")));
  NumberingOptions positionAndColour = allWrong;
  positionAndColour.format = "{n}";
  EXPECT_THAT([&] { numberPages(source, positionAndColour); },
              ThrowsMessage<EngineError>(StartsWith("Unknown page-number position \"middle\".")));
  NumberingOptions colour = positionAndColour;
  colour.position = "topInner";
  EXPECT_THAT([&] { numberPages(source, colour); },
              ThrowsMessage<EngineError>(StartsWith("Invalid colour component 2")));
  colour.colorRGBA = {0, 0, 0, 1.5};
  EXPECT_THAT([&] { numberPages(source, colour); },
              ThrowsMessage<EngineError>(StartsWith("Invalid opacity 1.5")));
  // With every page skipped nothing is checked.
  NumberingOptions everyPageSkipped = allWrong;
  // Three of three pages are skipped, so even a format that cannot be encoded raises no error.
  everyPageSkipped.skipFirst = 3;
  OutputInspection inspection(numberPages(source, everyPageSkipped));
  EXPECT_EQ(inspection.pageCount(), 3);
  EXPECT_TRUE(shownNumbers(inspection, 2).empty());
}

TEST(Numbering, ASizeOrMarginThatPutsTheNumberNowhereFails) {
  const SharedBytes source = fixtureDocument(1);
  EXPECT_THAT([&] { numberPages(source, {.fontSizePt = std::nan("")}); },
              ThrowsMessage<EngineError>(StrEq(
                  "Page numbers of size NaN with a margin of 24 cannot be placed on the page.")));
  // The size itself is finite, but four digits at 0.556 of it make about 2.2e308, beyond the
  // largest double of about 1.8e308, so the width overflows to infinity.
  EXPECT_THAT([&] { numberPages(source, {.fontSizePt = 1e308, .format = "1000"}); },
              ThrowsMessage<EngineError>(StartsWith("Page numbers of size 1e+308 ")));
}

// A document without pages comes back before any option is looked at, so the invalid position
// raises no error.
TEST(Numbering, NothingToNumberReturnsTheInputItself) {
  const SharedBytes empty = FixturePdf().bytes();
  EXPECT_EQ(numberPages(empty, {.position = "middle"}), empty);
}

// A page without contents cannot be drawn as a form, yet it keeps its place in the count: it is
// numbered 1 and the page after it 2.
TEST(Numbering, APageThatCannotBeEmbeddedStillGetsItsNumber) {
  FixturePdf source;
  source.addPage(1, {.entries = {}, .withContents = false});
  source.addPage(2);
  OutputInspection inspection(numberPages(source.bytes()));
  EXPECT_TRUE(inspection.drawnNumbers(0).empty());
  EXPECT_EQ(onlyNumber(inspection, 0).text, "1");
  EXPECT_EQ(onlyNumber(inspection, 1).text, "2");
}

// The number's ink as written: the fill colour of its text object and the fill opacity (/ca) of
// the graphics state it is shown in.
struct WrittenInk {
  std::string colour;
  double opacity = -1;
};

WrittenInk writtenInk(OutputInspection& inspection, int index) {
  static const std::regex kInk("q\n(/\\S+) gs\nBT\n(.*) rg\n");
  const std::string content = inspection.content(index);
  std::smatch m;
  if (!std::regex_search(content, m, kInk)) {
    ADD_FAILURE() << "no number shown in its own graphics state on page index " << index << ":\n"
                  << content;
    return {};
  }
  QPDFObjectHandle page = inspection.pdf().getAllPages().at(static_cast<std::size_t>(index));
  QPDFObjectHandle state = page.getKey("/Resources").getKey("/ExtGState").getKey(m[1]);
  return {m[2], state.getKey("/ca").getNumericValue()};
}

TEST(Numbering, ColourAndOpacityAreWrittenIntoEveryNumberedPage) {
  struct Case {
    std::vector<double> rgba;
    std::string colour;
    double opacity;
  };
  const Case cases[] = {
      {{1, 0.5, 0, 0.25}, "1 0.5 0", 0.25},
      {{0, 0, 1, 1}, "0 0 1", 1},
      {{0.2, 0.4, 0.6, 0}, "0.2 0.4 0.6", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colour + " at " + std::to_string(c.opacity));
    OutputInspection inspection(numberPages(fixtureDocument(2), {.colorRGBA = c.rgba}));
    for (int i = 0; i < 2; ++i) {
      const WrittenInk ink = writtenInk(inspection, i);
      EXPECT_EQ(ink.colour, c.colour) << "page index " << i;
      EXPECT_EQ(ink.opacity, c.opacity) << "page index " << i;
    }
  }
}

TEST(NumberingPixels, TheNumberLiesOnThePageWhereThePositionSays) {
  ASSERT_TRUE(testing::rendererInstalled());
  // A capital I, 55.6 points wide at size 200, its stem about 19 points wide in the middle.
  const SharedBytes output = numberPages(
      fixtureDocument(2),
      {.position = "bottomOuter", .fontSizePt = 200, .format = "I", .colorRGBA = {0, 0, 0, 1}});
  testing::Image right = testing::renderPage(output, 1);
  EXPECT_TRUE(testing::looksLike(right, 612 - 24 - 27.8, 90, testing::kBlack));
  EXPECT_TRUE(testing::looksLike(right, 612 - 24 - 27.8, 12, testing::pageColour(1)));
  EXPECT_TRUE(testing::looksLike(right, 24 + 27.8, 90, testing::pageColour(1)));
  testing::Image left = testing::renderPage(output, 2);
  EXPECT_TRUE(testing::looksLike(left, 24 + 27.8, 90, testing::kBlack));
  EXPECT_TRUE(testing::looksLike(left, 612 - 24 - 27.8, 90, testing::pageColour(2)));
}

TEST(NumberingPixels, TheNumberIsPaintedInItsColourAtItsOpacity) {
  ASSERT_TRUE(testing::rendererInstalled());
  // Blue at half opacity over the red page: half of each, rgb(128, 0, 128). The capital I is
  // centred at x 306, from the baseline at 24 up to 167.6.
  const SharedBytes output = numberPages(
      fixtureDocument(1), {.fontSizePt = 200, .format = "I", .colorRGBA = {0, 0, 1, 0.5}});
  const testing::Image page = testing::renderPage(output, 1);
  EXPECT_TRUE(testing::looksLike(page, 306, 90, {128, 0, 128}));
  EXPECT_TRUE(testing::looksLike(page, 306, 12, testing::pageColour(1)));
}

}  // namespace
}  // namespace plicora
