// A source read once and kept: imposed again and again, and described face by face exactly as
// the whole output draws each face.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "fixture_pdf.h"
#include "output_inspection.h"
#include "plicora/engine.h"
#include "rendering.h"

namespace plicora {
namespace {

using testing::fixtureDocument;

// What page `number` of the PDF draws, in text: its media box, its decoded content and each of
// its resources by name (a form by its box, matrix and decoded content, anything else resolved).
std::string drawingOf(const SharedBytes& pdf, int number) {
  QPDF document;
  document.processMemoryFile("output", reinterpret_cast<const char*>(pdf->data()), pdf->size());
  QPDFObjectHandle page =
      QPDFPageDocumentHelper(document).getAllPages().at(number - 1).getObjectHandle();
  std::string drawing = page.getKey("/MediaBox").unparseResolved() + "\n";
  for (QPDFObjectHandle stream : QPDFPageObjectHelper(page).getPageContents()) {
    std::shared_ptr<Buffer> data = stream.getStreamData();
    drawing.append(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
  }
  QPDFObjectHandle resources = page.getKey("/Resources");
  for (const std::string& category : resources.getKeys()) {
    for (auto [name, object] : resources.getKey(category).getDictAsMap()) {
      drawing += "\n" + category + " " + name + ": ";
      if (!object.isStream()) {
        drawing += object.unparseResolved();
        continue;
      }
      QPDFObjectHandle dict = object.getDict();
      drawing += dict.getKey("/BBox").unparseResolved() + dict.getKey("/Matrix").unparseResolved();
      std::shared_ptr<Buffer> data = object.getStreamData();
      drawing.append(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
    }
  }
  return drawing;
}

struct SheetCase {
  std::string name;
  std::string layout;
  nlohmann::json options;
  int pages = 0;
  // Page numbers put on the source first, as the window does before a booklet.
  bool numberedFirst = false;
};

class OneSheet : public ::testing::TestWithParam<SheetCase> {};

const nlohmann::json kNumbering = {{"format", "{n} of {total}"}, {"skipFirst", 1}};

// The steps the window runs for a case: numbering first where the case asks for it.
nlohmann::json stepsOf(const SheetCase& sheetCase) {
  nlohmann::json steps = nlohmann::json::array();
  if (sheetCase.numberedFirst) {
    steps.push_back({{"layout", "numbers"}, {"options", kNumbering}});
  }
  steps.push_back({{"layout", sheetCase.layout}, {"options", sheetCase.options}});
  return steps;
}

// The bounding rectangle of a polygon.
Rect boundsOf(const FacePolygon& polygon) {
  Rect bounds{polygon[0][0], polygon[0][1], 0, 0};
  double right = bounds.x;
  double top = bounds.y;
  for (const auto& [x, y] : polygon) {
    bounds.x = std::min(bounds.x, x);
    bounds.y = std::min(bounds.y, y);
    right = std::max(right, x);
    top = std::max(top, y);
  }
  return {bounds.x, bounds.y, right - bounds.x, top - bounds.y};
}

template <typename Item>
std::vector<Item> itemsOf(const FaceDescription& face) {
  std::vector<Item> items;
  for (const FaceItem& item : face.items) {
    if (const auto* found = std::get_if<Item>(&item)) {
      items.push_back(*found);
    }
  }
  return items;
}

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// Each face described holds what the same face of the whole output draws, in the same places:
// its size, each page where its form lands (turned and mirrored alike), as many lines and as
// many numbers.
TEST_P(OneSheet, EveryFaceIsDescribedAsTheWholeOutputDrawsIt) {
  const SheetCase& sheetCase = GetParam();
  const SharedBytes source = fixtureDocument(sheetCase.pages);
  const SharedBytes input =
      sheetCase.numberedFirst ? imposeWithParsedOptions("numbers", source, kNumbering) : source;
  const SharedBytes whole = imposeWithParsedOptions(sheetCase.layout, input, sheetCase.options);
  testing::OutputInspection output(whole);
  KeptSource kept(source);
  const FacePlan plan = kept.describe(stepsOf(sheetCase));
  ASSERT_EQ(plan.sheets, output.pageCount());
  ASSERT_EQ(plan.faces.size(), static_cast<std::size_t>(plan.sheets));
  EXPECT_FALSE(plan.unchanged);
  for (const FaceDescription& face : plan.faces) {
    SCOPED_TRACE("sheet " + std::to_string(face.sheet));
    const int index = face.sheet - 1;
    const Rect box = output.mediaBox(index);
    EXPECT_EQ(face.size, (Size{box.width, box.height}));
    const std::vector<testing::DrawnPage> drawn = output.drawnPages(index);
    const std::vector<FacePageItem> pages = itemsOf<FacePageItem>(face);
    ASSERT_EQ(pages.size(), drawn.size());
    for (std::size_t i = 0; i < pages.size(); ++i) {
      if (!sheetCase.numberedFirst) {
        EXPECT_EQ(pages[i].page + 1, drawn[i].number);
      }
      const Rect area = boundsOf(pages[i].clip.at(0));
      testing::expectArea({area.x + box.x, area.y + box.y, area.width, area.height}, drawn[i].area);
      const Matrix& matrix = pages[i].matrix;
      EXPECT_EQ(matrix[3] < 0, drawn[i].upsideDown);
      EXPECT_EQ(matrix[0] * matrix[3] - matrix[1] * matrix[2] < 0, drawn[i].mirrored);
    }
    const std::string content = output.content(index);
    EXPECT_EQ(itemsOf<FaceStrokeItem>(face).size(), occurrences(content, "S\n"));
    const std::size_t numbers = itemsOf<FaceTextItem>(face).size();
    EXPECT_EQ(numbers, sheetCase.numberedFirst
                           ? pages.size() - (pages.size() > 0 && face.sheet == 1 ? 1 : 0)
                           : occurrences(content, "Tj"))
        << content;
  }
  // Imposed whole from what was kept, after the descriptions: the same drawing.
  const SharedBytes again = kept.impose(sheetCase.layout, sheetCase.options);
  if (!sheetCase.numberedFirst) {
    for (int sheet = 1; sheet <= plan.sheets; ++sheet) {
      EXPECT_EQ(drawingOf(again, sheet), drawingOf(whole, sheet));
    }
  }
}

const nlohmann::json kLetter = {{"paper", "letter"}};

nlohmann::json letterWith(nlohmann::json options) {
  options["paper"] = "letter";
  return options;
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, OneSheet,
    ::testing::Values(
        SheetCase{"booklet", "booklet", kLetter, 10},
        SheetCase{"bookletInSignaturesWithCreepAndCropMarks", "booklet",
                  letterWith({{"signaturePages", 8}, {"creepPt", 2}, {"cropMarks", true}}), 14},
        SheetCase{"bookletMirroredRightBoundFlippedManualWithBlank", "booklet",
                  letterWith({{"mirror", true},
                              {"binding", "right"},
                              {"flipBacks", true},
                              {"manualDuplex", true},
                              {"prependBlank", true},
                              {"gutterPt", 12}}),
                  9},
        SheetCase{"bookletOfNumberedPages", "booklet",
                  letterWith({{"signaturePages", 4}, {"cropMarks", true}}), 7, true},
        SheetCase{"mini", "mini", kLetter, 12},
        SheetCase{"miniMirroredWithCropMarksAndFlippedBacks", "mini",
                  letterWith({{"mirror", true}, {"cropMarks", true}, {"flipBacks", true}}), 9},
        SheetCase{"miniOfNumberedPages", "mini", kLetter, 10, true},
        SheetCase{"grid", "nup",
                  letterWith({{"cols", 2}, {"rows", 2}, {"cropMarks", true}, {"cellBorderPt", 1}}),
                  7},
        SheetCase{"gridMirroredDownThenAcrossAtHalfSize", "nup",
                  letterWith({{"cols", 3},
                              {"rows", 1},
                              {"mirror", true},
                              {"scale", 50},
                              {"direction", "downThenAcross"}}),
                  5},
        SheetCase{"numbers", "numbers", kNumbering, 5}, SheetCase{"crop", "crop", 18, 4}),
    [](const ::testing::TestParamInfo<SheetCase>& info) { return info.param.name; });

// Only the faces asked for, in the order asked, each clamped to the faces there are.
TEST(KeptSource, DescribesTheFacesAskedForInTheirOrder) {
  KeptSource kept(fixtureDocument(10));
  const nlohmann::json steps = {{{"layout", "booklet"}, {"options", kLetter}}};
  const FacePlan every = kept.describe(steps);
  ASSERT_EQ(every.sheets, 6);
  const FacePlan some = kept.describe(steps, {4, 0, 9, 4});
  EXPECT_EQ(some.sheets, 6);
  std::vector<int> sheets;
  for (const FaceDescription& face : some.faces) {
    sheets.push_back(face.sheet);
    EXPECT_EQ(face.items, every.faces.at(static_cast<std::size_t>(face.sheet - 1)).items);
  }
  EXPECT_EQ(sheets, (std::vector<int>{4, 1, 6, 4}));
}

// Where the layout has nothing to do, the faces are the source's pages as a viewer shows them.
TEST(KeptSource, ANothingToDoPlanShowsTheSourcePages) {
  const SharedBytes source = fixtureDocument(3);
  KeptSource kept(source);
  EXPECT_EQ(kept.pages(), 3);
  for (const nlohmann::json& step :
       {nlohmann::json{{"layout", "crop"}, {"options", 0}},
        nlohmann::json{{"layout", "nup"}, {"options", letterWith({{"cols", 1}, {"rows", 1}})}}}) {
    SCOPED_TRACE(step.dump());
    const FacePlan plan = kept.describe(nlohmann::json::array({step}), {5});
    EXPECT_TRUE(plan.unchanged);
    EXPECT_EQ(plan.sheets, 3);
    ASSERT_EQ(plan.faces.size(), 1u);
    EXPECT_EQ(plan.faces[0].sheet, 3);
    EXPECT_EQ(
        plan.faces[0].items,
        (std::vector<FaceItem>{FacePageItem{
            2, testing::kLetter, {1, 0, 0, 1, 0, 0}, {{{0, 0}, {612, 0}, {612, 792}, {0, 792}}}}}));
  }
}

// The options a layout refuses are refused by its description with the same message, and the
// document stays usable.
TEST(KeptSource, DescriptionsFailAsTheLayoutsDoAndTheSourceStaysUsable) {
  KeptSource kept(fixtureDocument(12));
  for (const auto& [layout, options] : std::vector<std::pair<std::string, nlohmann::json>>{
           {"nup", letterWith({{"cols", 0}})},
           {"booklet", {{"paper", "tabloid-ish"}}},
           {"booklet", letterWith({{"creepPt", 400}})},
           {"nup", letterWith({{"cols", 2}, {"sourceBox", "page"}})},
           {"numbers", {{"format", "\u4e00"}}},
           {"unknown", kLetter}}) {
    SCOPED_TRACE(layout + " " + options.dump());
    const std::string message =
        testing::messageOf([&] { imposeWithParsedOptions(layout, fixtureDocument(12), options); });
    EXPECT_NE(message, "no error");
    EXPECT_EQ(testing::messageOf([&] {
                kept.describe({{{"layout", layout}, {"options", options}}});
              }),
              message);
  }
  EXPECT_THROW(kept.describe(nlohmann::json::array()), EngineError);
  EXPECT_THROW(kept.describe({{{"options", kLetter}}}), EngineError);
  EXPECT_EQ(kept.describe({{{"layout", "booklet"}, {"options", kLetter}}}).sheets, 6);
}

// Every whole output leaves qpdf entries for the objects it made; the document is read again
// before they hold more than twice what the first output left, and imposes as before.
TEST(KeptSource, WhatRunsLeaveInTheDocumentIsBounded) {
  KeptSource kept(fixtureDocument(6));
  const SharedBytes first = kept.impose("booklet", kLetter);
  const std::size_t firstHeld = kept.heldObjects();
  std::vector<std::size_t> held;
  for (int run = 0; run < 12; ++run) {
    kept.describe({{{"layout", "booklet"}, {"options", kLetter}}}, {1});
    const SharedBytes output = kept.impose("booklet", kLetter);
    held.push_back(kept.heldObjects());
    EXPECT_LE(held.back(), 2 * firstHeld) << "run " << run;
    EXPECT_EQ(drawingOf(output, 2), drawingOf(first, 2)) << "run " << run;
  }
  // Read again at least once: the count fell back.
  EXPECT_FALSE(std::is_sorted(held.begin(), held.end())) << ::testing::PrintToString(held);
}

}  // namespace
}  // namespace plicora
