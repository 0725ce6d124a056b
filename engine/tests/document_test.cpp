// Loading a source: the page walk, counting, refusals.
#include <gtest/gtest.h>

#include "fixture_pdf.h"
#include "plicora/engine.h"
#include "source_document.h"

namespace plicora {
namespace {

using testing::FixturePdf;

std::vector<int> walkedNumbers(const SharedBytes& pdf) {
  std::vector<int> numbers;
  SourceDocument document(pdf);
  for (const SourcePage& page : document.pages()) {
    QPDFObjectHandle dict = page.dict;
    numbers.push_back(static_cast<int>(dict.getKey("/Fixture").getIntValue()));
  }
  return numbers;
}

QPDFObjectHandle numbered(FixturePdf& fixture, int number) {
  return fixture.newPage(
      number, {testing::kLetter, {{"/Fixture", QPDFObjectHandle::newInteger(number)}}, true});
}

TEST(PageWalk, CountsTheFixturePages) {
  EXPECT_EQ(countPages(testing::fixtureDocument(3)), 3);
  EXPECT_EQ(countPages(FixturePdf().bytes()), 0);
}

TEST(PageWalk, GoesDepthFirstWithKidsInOrder) {
  FixturePdf fixture;
  QPDFObjectHandle inner = fixture.newPagesNode({numbered(fixture, 4)});
  fixture.appendKid(fixture.pagesRoot(),
                    fixture.newPagesNode({numbered(fixture, 1), numbered(fixture, 2)}));
  fixture.appendKid(fixture.pagesRoot(), numbered(fixture, 3));
  fixture.appendKid(fixture.pagesRoot(), fixture.newPagesNode({inner, numbered(fixture, 5)}));
  EXPECT_EQ(walkedNumbers(fixture.bytes()), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST(PageWalk, SkipsKidsThatAreNotPagesOrPageDictionaries) {
  FixturePdf fixture;
  QPDFObjectHandle root = fixture.pagesRoot();
  fixture.appendKid(root, numbered(fixture, 1));
  fixture.appendKid(root, QPDFObjectHandle::newInteger(7));
  // A node of another type is skipped with the page below it.
  QPDFObjectHandle other = fixture.newPagesNode({numbered(fixture, 9)});
  other.replaceKey("/Type", QPDFObjectHandle::newName("/Catalog"));
  fixture.appendKid(root, other);
  QPDFObjectHandle untyped = numbered(fixture, 8);
  untyped.removeKey("/Type");
  fixture.appendKid(root, untyped);
  fixture.appendKid(root, numbered(fixture, 2));
  EXPECT_EQ(walkedNumbers(fixture.bytes()), (std::vector<int>{1, 2}));
}

TEST(PageWalk, CountsByWalkingNotByCountEntries) {
  FixturePdf fixture;
  fixture.addPage(1);
  fixture.addPage(2);
  fixture.pagesRoot().replaceKey("/Count", QPDFObjectHandle::newInteger(40));
  EXPECT_EQ(countPages(fixture.bytes()), 2);
}

TEST(PageWalk, ATreeThatLeadsBackToItselfFailsInsteadOfLooping) {
  FixturePdf fixture;
  QPDFObjectHandle node = fixture.newPagesNode({fixture.newPage(1)});
  fixture.appendKid(fixture.pagesRoot(), node);
  node.getKey("/Kids").appendItem(fixture.pagesRoot());
  SharedBytes pdf = fixture.bytes();
  EXPECT_THROW(countPages(pdf), EngineError);
  EXPECT_THROW(imposeBooklet(pdf, {.paper = "letter"}), EngineError);
}

TEST(Loading, RefusesAnEncryptedFileEvenWithAnEmptyPassword) {
  FixturePdf fixture;
  fixture.addPage(1);
  SharedBytes pdf = fixture.bytes(true);
  try {
    countPages(pdf);
    FAIL() << "an encrypted file was read";
  } catch (const EngineError& error) {
    EXPECT_STREQ(error.what(), "The PDF is encrypted; encrypted PDFs cannot be imposed");
  }
}

TEST(Loading, PassesTheLibrarysErrorOnForBytesThatAreNoPdf) {
  SharedBytes text = shareBytes(Bytes{'h', 'e', 'l', 'l', 'o'});
  EXPECT_THROW(countPages(text), std::exception);
  EXPECT_THROW(countPages(shareBytes({})), std::exception);
}

TEST(Loading, ASourceWithoutPagesComesBackAsTheSameBuffer) {
  SharedBytes empty = FixturePdf().bytes();
  // Even an unknown paper raises no error: there is nothing to impose.
  EXPECT_EQ(imposeBooklet(empty, {.paper = "A4"}), empty);
  EXPECT_EQ(imposeMiniBooklet(empty, {}), empty);
  EXPECT_EQ(imposeWithJsonOptions("booklet", empty, "{}"), empty);
}

}  // namespace
}  // namespace plicora
