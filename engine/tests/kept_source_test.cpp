// A source read once and kept: imposed again and again, and one sheet face at a time drawn
// exactly as the same face of the whole output.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <algorithm>
#include <string>
#include <vector>

#include "fixture_pdf.h"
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

int pageCount(const SharedBytes& pdf) {
  return countPages(pdf);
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

TEST_P(OneSheet, EveryFaceAloneIsDrawnAsInTheWholeOutput) {
  const SheetCase& sheetCase = GetParam();
  SharedBytes source = fixtureDocument(sheetCase.pages);
  if (sheetCase.numberedFirst) {
    source = imposeWithParsedOptions("numbers", source, kNumbering);
  }
  const SharedBytes whole = imposeWithParsedOptions(sheetCase.layout, source, sheetCase.options);
  const int sheets = pageCount(whole);
  KeptSource kept(source);
  for (int sheet = 1; sheet <= sheets; ++sheet) {
    SCOPED_TRACE("sheet " + std::to_string(sheet));
    SheetFace face = kept.imposeSheet(sheetCase.layout, sheetCase.options, sheet);
    ASSERT_EQ(pageCount(face.pdf), 1);
    EXPECT_EQ(face.sheets, sheets);
    EXPECT_EQ(face.sheet, sheet);
    EXPECT_FALSE(face.whole);
    EXPECT_TRUE(testing::passesQpdfCheck(face.pdf));
    EXPECT_EQ(drawingOf(face.pdf, 1), drawingOf(whole, sheet));
    ASSERT_TRUE(testing::rendererInstalled());
    EXPECT_TRUE(testing::renderPage(face.pdf, 1) == testing::renderPage(whole, sheet));
  }
  // Imposed whole again from what was kept, after all those sheets: the same drawing.
  const SharedBytes again = kept.impose(sheetCase.layout, sheetCase.options);
  ASSERT_EQ(pageCount(again), sheets);
  for (int sheet = 1; sheet <= sheets; ++sheet) {
    EXPECT_EQ(drawingOf(again, sheet), drawingOf(whole, sheet));
  }
  // Past the last face: the last one.
  SheetFace past = kept.imposeSheet(sheetCase.layout, sheetCase.options, sheets + 3);
  EXPECT_EQ(past.sheet, sheets);
  EXPECT_EQ(drawingOf(past.pdf, 1), drawingOf(whole, sheets));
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

int objectsOfType(const SharedBytes& pdf, const char* type) {
  QPDF document;
  document.processMemoryFile("output", reinterpret_cast<const char*>(pdf->data()), pdf->size());
  const std::vector<QPDFObjectHandle> objects = document.getAllObjects();
  return static_cast<int>(std::count_if(objects.begin(), objects.end(), [&](auto object) {
    return object.isDictionary() && object.getKey("/Type").isNameAndEquals(type);
  }));
}

// A face alone is drawn into a document of its own, which copies what its pages show: a reference
// from a page's resources to another page (as a marked-content property may hold) is cut, as in
// the whole output, instead of bringing every page along.
TEST(KeptSource, AFaceAloneHoldsOnlyWhatItsPagesShow) {
  testing::FixturePdf fixture;
  std::vector<QPDFObjectHandle> pages;
  for (int number = 1; number <= 4; ++number) {
    pages.push_back(fixture.addPage(number));
  }
  QPDFObjectHandle resources = pages[0].getKey("/Resources");
  if (!resources.isDictionary()) {
    resources = QPDFObjectHandle::newDictionary();
    pages[0].replaceKey("/Resources", resources);
  }
  QPDFObjectHandle property = QPDFObjectHandle::newDictionary({{"/P", pages[2]}});
  resources.replaceKey("/Properties", QPDFObjectHandle::newDictionary({{"/MC0", property}}));
  const SharedBytes source = fixture.bytes();
  const SharedBytes whole = imposeWithParsedOptions("booklet", source, kLetter);
  KeptSource kept(source);
  const SheetFace face = kept.imposeSheet("booklet", kLetter, 1);
  EXPECT_EQ(objectsOfType(face.pdf, "/Page"), 1);
  EXPECT_TRUE(testing::passesQpdfCheck(face.pdf));
  EXPECT_EQ(drawingOf(face.pdf, 1), drawingOf(whole, 1));
}

TEST(KeptSource, ANothingToDoFaceIsTheSourceItself) {
  const SharedBytes source = fixtureDocument(3);
  KeptSource kept(source);
  EXPECT_EQ(kept.pages(), 3);
  for (const auto& [layout, options] : std::vector<std::pair<std::string, nlohmann::json>>{
           {"crop", 0}, {"nup", letterWith({{"cols", 1}, {"rows", 1}})}}) {
    SCOPED_TRACE(layout);
    SheetFace face = kept.imposeSheet(layout, options, 5);
    EXPECT_EQ(face.pdf, source);
    EXPECT_TRUE(face.whole);
    EXPECT_EQ(face.sheets, 3);
    EXPECT_EQ(face.sheet, 3);
    EXPECT_EQ(kept.impose(layout, options), source);
  }
}

TEST(KeptSource, FailsAsTheLayoutsDoAndStaysUsable) {
  KeptSource kept(fixtureDocument(4));
  EXPECT_THROW(kept.imposeSheet("nup", letterWith({{"cols", 0}}), 1), EngineError);
  EXPECT_THROW(kept.impose("booklet", {{"paper", "tabloid-ish"}}), EngineError);
  EXPECT_EQ(kept.imposeSheet("booklet", kLetter, 2).sheets, 2);
  EXPECT_THROW(KeptSource(shareBytes({'n', 'o'})), std::exception);
}

// A run asked to stop ends without an output, and the source imposes as before afterwards.
TEST(KeptSource, AStoppedRunEndsEarlyAndTheSourceStaysUsable) {
  const SharedBytes source = fixtureDocument(6);
  KeptSource kept(source);
  const SharedBytes before = kept.impose("booklet", kLetter);
  StopRequest stop{true};
  EXPECT_THROW(kept.impose("booklet", kLetter, &stop), ImpositionStopped);
  stop = false;
  const SharedBytes after = kept.impose("booklet", kLetter, &stop);
  ASSERT_EQ(pageCount(after), pageCount(before));
  for (int sheet = 1; sheet <= pageCount(before); ++sheet) {
    EXPECT_EQ(drawingOf(after, sheet), drawingOf(before, sheet)) << "sheet " << sheet;
  }
}

// Every whole output leaves qpdf entries for the objects it made; the document is read again
// before they hold more than twice what the first output left, and imposes as before.
TEST(KeptSource, WhatRunsLeaveInTheDocumentIsBounded) {
  KeptSource kept(fixtureDocument(6));
  const SharedBytes first = kept.impose("booklet", kLetter);
  const std::size_t firstHeld = kept.heldObjects();
  std::vector<std::size_t> held;
  for (int run = 0; run < 12; ++run) {
    kept.imposeSheet("booklet", kLetter, 1);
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
