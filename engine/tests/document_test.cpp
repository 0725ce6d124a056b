// Loading a source: the page walk, counting, refusals.
#include <gtest/gtest.h>

#include "fixture_pdf.h"
#include "plicora/engine.h"
#include "source_document.h"

namespace plicora {
namespace {

using testing::FixturePdf;

// Gives the /Fixture numbers in the order the walk yields the pages, so a test can check order and
// omissions at once. Each page reached must carry that key, which numbered() adds.
std::vector<int> walkedNumbers(const SharedBytes& pdf) {
  std::vector<int> numbers;
  SourceDocument document(pdf);
  for (const SourcePage& page : document.pages()) {
    // This copies the handle, not the dictionary: both refer to the same PDF object.
    QPDFObjectHandle dict = page.dict;
    numbers.push_back(static_cast<int>(dict.getKey("/Fixture").getIntValue()));
  }
  return numbers;
}

// The page is not yet in the page tree; the caller hangs it under a node, which lets a test build
// trees of any shape.
QPDFObjectHandle numbered(FixturePdf& fixture, int number) {
  return fixture.newPage(
      number, {testing::kLetter, {{"/Fixture", QPDFObjectHandle::newInteger(number)}}, true});
}

TEST(PageWalk, CountsTheFixturePages) {
  EXPECT_EQ(countPages(testing::fixtureDocument(3)), 3);
  EXPECT_EQ(countPages(FixturePdf().bytes()), 0);
}

// Pages of a document and whether a viewer shows them at more than one size.
struct SizesCase {
  const char* name;
  std::vector<testing::PageSpec> pages;
  // The number of pages, then whether their shown sizes differ.
  PageCount expected;
};

testing::PageSpec sized(const Rect& mediaBox) {
  return {mediaBox, {}, true};
}

testing::PageSpec rotated(double angle, const Rect& mediaBox = testing::kLetter) {
  return {mediaBox, {{"/Rotate", QPDFObjectHandle::newReal(angle, 0)}}, true};
}

// The media box stays Letter, so a difference in size can come only from the crop box.
testing::PageSpec cropped(const Rect& cropBox) {
  return {testing::kLetter, {{"/CropBox", testing::boxArray(cropBox)}}, true};
}

// Half a point of difference in both directions still counts as the same size, and two points in
// one direction do not. A page turned by 90 or 270 is compared with width and height swapped: 792
// x 612 under /Rotate 270 shows as 612 x 792 and matches Letter.
TEST(PageSizes, TellsWhetherTheShownSizesDiffer) {
  const Rect letterOnItsSide{0, 0, 792, 612};
  // In the last case the page with the unreadable box still counts towards the 3 pages; only its
  // size is left out of the comparison.
  const std::vector<SizesCase> cases = {
      {"no pages", {}, {0, false}},
      {"one page", {{}}, {1, false}},
      {"all Letter", {{}, {}, {}}, {3, false}},
      {"Letter and A4", {{}, sized(testing::kA4)}, {2, true}},
      {"half a point apart", {{}, sized({0, 0, 612.5, 791.5})}, {2, false}},
      {"two points apart", {{}, sized({0, 0, 612, 790})}, {2, true}},
      {"portrait and landscape", {{}, sized(letterOnItsSide)}, {2, true}},
      {"turned by /Rotate 90", {{}, rotated(90)}, {2, true}},
      {"turned by /Rotate 180", {{}, rotated(180)}, {2, false}},
      {"landscape shown upright by /Rotate 270", {{}, rotated(270, letterOnItsSide)}, {2, false}},
      {"the crop box is what shows", {{}, cropped({36, 36, 540, 720})}, {2, true}},
      {"an unreadable box is left out",
       {{}, {testing::kLetter, {{"/CropBox", QPDFObjectHandle::newInteger(1)}}, true}, {}},
       {3, false}},
  };
  for (const SizesCase& entry : cases) {
    FixturePdf fixture;
    for (std::size_t i = 0; i < entry.pages.size(); ++i) {
      fixture.addPage(static_cast<int>(i) + 1, entry.pages[i]);
    }
    EXPECT_EQ(countPagesAndSizes(fixture.bytes()), entry.expected) << entry.name;
  }
}

// The root holds the node [1, 2], page 3 and the node [[4], 5]. A walk level by level would meet
// page 3 first, so only a depth-first walk gives 1 to 5.
TEST(PageWalk, GoesDepthFirstWithKidsInOrder) {
  FixturePdf fixture;
  // Page 4 is created before all the others, so the order in which objects were made cannot pass
  // for the order of the tree.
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
  // This is an ordinary fixture page but for its missing /Type, which alone is enough to have it
  // skipped.
  QPDFObjectHandle untyped = numbered(fixture, 8);
  untyped.removeKey("/Type");
  fixture.appendKid(root, untyped);
  // A good page after the bad kids shows that the walk goes on past them instead of stopping.
  fixture.appendKid(root, numbered(fixture, 2));
  EXPECT_EQ(walkedNumbers(fixture.bytes()), (std::vector<int>{1, 2}));
}

TEST(PageWalk, CountsByWalkingNotByCountEntries) {
  FixturePdf fixture;
  fixture.addPage(1);
  fixture.addPage(2);
  // The tree holds two pages while /Count claims 40; the result must follow the tree.
  fixture.pagesRoot().replaceKey("/Count", QPDFObjectHandle::newInteger(40));
  EXPECT_EQ(countPages(fixture.bytes()), 2);
}

TEST(PageWalk, ATreeThatLeadsBackToItselfFailsInsteadOfLooping) {
  FixturePdf fixture;
  QPDFObjectHandle node = fixture.newPagesNode({fixture.newPage(1)});
  fixture.appendKid(fixture.pagesRoot(), node);
  // The node hangs under the root and now lists the root among its own kids, which closes the
  // loop.
  node.getKey("/Kids").appendItem(fixture.pagesRoot());
  SharedBytes pdf = fixture.bytes();
  EXPECT_THROW(countPages(pdf), EngineError);
  // The paper is a known one, so the error comes from the tree and not from the options.
  EXPECT_THROW(imposeBooklet(pdf, {.paper = "letter"}), EngineError);
}

// qpdf opens a file with an empty user password without asking for one, so the refusal has to be
// made explicitly. The exception is caught by hand to compare its text.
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

// Readers look for the header "%PDF-" in the first 1024 bytes; what has none there is no PDF.
TEST(Loading, TellsWhatIsNotAPdfFromADamagedOne) {
  // Puts a run of junk bytes before the content. After 1020 of them the five bytes of "%PDF-" end
  // at byte 1025, one too far; after 1000 they end at byte 1005.
  auto prefixed = [](std::size_t junk, const Bytes& rest) {
    Bytes bytes(junk, 'x');
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    return shareBytes(bytes);
  };
  const Bytes header = {'%', 'P', 'D', 'F', '-', '1', '.', '4', '\n'};
  const Bytes onePage = *testing::fixtureDocument(1);
  struct Case {
    const char* name;
    SharedBytes bytes;
    std::string message;  // of messageFor("a.pdf"); empty: the file is read
  };
  const Case cases[] = {
      {"text", shareBytes({'h', 'e', 'l', 'l', 'o'}), "a.pdf is not a PDF file"},
      {"nothing", shareBytes({}), "a.pdf is not a PDF file"},
      {"header after 1024 bytes", prefixed(1020, header), "a.pdf is not a PDF file"},
      {"header only", shareBytes(header),
       "a.pdf is damaged: unable to find trailer dictionary while recovering damaged file"},
      {"header within 1024 bytes", prefixed(1000, onePage), ""},
  };
  // Both outcomes are checked against the message: a file that is read must have an empty one, and
  // an error must match its text, so an error where none is expected fails too.
  for (const Case& c : cases) {
    try {
      EXPECT_EQ(countPages(c.bytes), 1) << c.name;
      EXPECT_EQ(c.message, "") << c.name;
    } catch (const UnreadablePdfError& error) {
      EXPECT_EQ(error.messageFor("a.pdf"), c.message) << c.name;
    }
  }
  // Without a file name from messageFor, what() speaks of "The file" instead.
  try {
    countPages(shareBytes({'n', 'o'}));
    FAIL() << "bytes that are not a PDF were read";
  } catch (const UnreadablePdfError& error) {
    EXPECT_EQ(error.kind(), UnreadablePdfError::Kind::kNotAPdf);
    EXPECT_STREQ(error.what(), "The file is not a PDF file");
  }
}

TEST(Loading, ASourceWithoutPagesComesBackAsTheSameBuffer) {
  SharedBytes empty = FixturePdf().bytes();
  // Even an unknown paper raises no error: there is nothing to impose.
  EXPECT_EQ(imposeBooklet(empty, {.paper = "A4"}), empty);
  EXPECT_EQ(imposeMiniBooklet(empty, {}), empty);
  // The JSON route gives the same result, here with options that name no paper at all.
  EXPECT_EQ(imposeWithJsonOptions("booklet", empty, "{}"), empty);
}

}  // namespace
}  // namespace plicora
