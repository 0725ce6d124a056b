// Source pages embedded as form XObjects, and what reaches the output document.
#include <gtest/gtest.h>

#include <qpdf/QPDFWriter.hh>

#include <map>
#include <regex>

#include "document_pages.h"
#include "embedding.h"
#include "fixture_pdf.h"
#include "flate.h"
#include "output_inspection.h"
#include "rendering.h"

namespace plicora {
namespace {

using testing::boxArray;
using testing::FixturePdf;

// The stream's data with its filters undone. The length is passed along, so zero bytes in the data
// do not cut the text short. It throws when the library cannot decode the filter.
std::string streamText(QPDFObjectHandle stream) {
  std::shared_ptr<Buffer> data = stream.getStreamData();
  return {reinterpret_cast<const char*>(data->getBuffer()), data->getSize()};
}

// Every page of the fixture, to be embedded into a fresh output document.
struct Embedded {
  // Runs the steps of embedding without a layout: load, open an output, set up the forms, list the
  // pages with the chosen box. A bad box name throws from here, before any form is asked for.
  explicit Embedded(FixturePdf& fixture, const std::string& box = "media")
      : source(fixture.bytes()),
        output(source),
        forms(output, source),
        pages(DocumentPages(source).pages(box)) {}
  // Empty when the page cannot be embedded; an index past the last page throws instead.
  std::optional<QPDFObjectHandle> form(std::size_t index) { return forms.form(pages.at(index)); }
  // Members are built in the order they are declared, and each of the next three needs this one,
  // so it has to stay first. It is also destroyed last, after the forms and pages that were made
  // from it.
  SourceDocument source;
  OutputDocument output;
  PageForms forms;
  std::vector<LayoutPage> pages;
};

TEST(Embedding, WritesTheFormWithBoxMatrixResourcesAndEnclosedContent) {
  FixturePdf fixture;
  QPDFObjectHandle parent = fixture.newPagesNode({});
  // The resources sit on the parent node, so the form can only get them by inheritance.
  parent.replaceKey("/Resources", QPDFObjectHandle::parse("<< /ProcSet [/PDF] >>"));
  // The box is x, y, width, height with its corner away from the origin, so that a form that
  // ignored the corner would show up in /BBox and /Matrix.
  QPDFObjectHandle page = fixture.newPage(1, {{100, 100, 612, 792}, {}, false});
  page.replaceKey("/Contents", QPDFObjectHandle::newArray({fixture.pdf().newStream("0 g"),
                                                           fixture.pdf().newStream("1 g")}));
  fixture.appendKid(parent, page);
  fixture.appendKid(fixture.pagesRoot(), parent);
  Embedded embedded(fixture);

  // Checked before the next line dereferences the result.
  ASSERT_TRUE(embedded.form(0));
  QPDFObjectHandle form = *embedded.form(0);
  QPDFObjectHandle dict = form.getDict();
  EXPECT_EQ(dict.getKey("/Type").getName(), "/XObject");
  EXPECT_EQ(dict.getKey("/Subtype").getName(), "/Form");
  EXPECT_EQ(dict.getKey("/FormType").getIntValue(), 1);
  // The PDF box names two corners: 100 + 612 = 712 and 100 + 792 = 892.
  EXPECT_EQ(dict.getKey("/BBox").unparse(), "[ 100 100 712 892 ]");
  // Moves the box's lower left corner from (100, 100) to the origin.
  EXPECT_EQ(dict.getKey("/Matrix").unparse(), "[ 1 0 0 1 -100 -100 ]");
  EXPECT_EQ(dict.getKey("/Resources").getKey("/ProcSet").unparse(), "[ /PDF ]");
  // The two content streams are joined with a line break, so the last token of one cannot run into
  // the first of the next. The q and Q around them keep the page's graphics state from leaking
  // out.
  EXPECT_EQ(streamText(form), "q\n0 g\n1 g\nQ\n");
}

// Each form of the saved output: its content as written in the file and decoded.
std::map<std::string, std::string> savedForms(const SharedBytes& output) {
  // The map is keyed by decoded content, so forms with equal content fall together and its size
  // counts different contents, not objects.
  testing::OutputInspection inspection(output);
  std::map<std::string, std::string> forms;
  for (QPDFObjectHandle object : inspection.pdf().getAllObjects()) {
    if (object.isStream() && object.getDict().getKey("/Subtype").isNameAndEquals("/Form")) {
      std::shared_ptr<Buffer> raw = object.getRawStreamData();
      forms[streamText(object)] = {reinterpret_cast<const char*>(raw->getBuffer()), raw->getSize()};
    }
  }
  return forms;
}

TEST(Embedding, KeepsFlateDataAsCompressedAndDecodesOtherFilters) {
  // Page 1's content is Flate data in stored (uncompressed) blocks, so that the file shows
  // whether they were kept or compressed again; page 2's is run-length encoded.
  const std::string stored = "0 0 1 rg 0 0 612 792 re f";
  FlateJoin join;
  join.appendText(stored);
  FixturePdf fixture;
  fixture.addPage(1)
      .getKey("/Contents")
      .replaceStreamData(join.finish(), QPDFObjectHandle::newName("/FlateDecode"),
                         QPDFObjectHandle::newNull());
  // Run-length data: the byte 2 says that the next three bytes, "0 g", are literal, and 0x80 ends
  // the data, five bytes in all. The string is split after \x02 because the digit 0 that follows
  // would otherwise be read as part of the escape.
  fixture.addPage(2)
      .getKey("/Contents")
      .replaceStreamData(std::string("\x02"
                                     "0 g\x80",
                                     5),
                         QPDFObjectHandle::newName("/RunLengthDecode"),
                         QPDFObjectHandle::newNull());

  SharedBytes output = imposeBooklet(fixture.bytes(), {.paper = "letter"});
  std::map<std::string, std::string> forms = savedForms(output);
  ASSERT_EQ(forms.size(), 2u);
  // This has to hold before the next line, whose lookup would otherwise add an empty entry.
  ASSERT_TRUE(forms.contains("q\n" + stored + "\nQ\n"));
  // The content can be read in the raw bytes only if its stored block was kept; compressing it
  // again would have hidden the text.
  EXPECT_NE(forms["q\n" + stored + "\nQ\n"].find(stored), std::string::npos);
  EXPECT_TRUE(forms.contains("q\n0 g\nQ\n"));
  EXPECT_TRUE(testing::passesQpdfCheck(output));
}

// The same file written again with its objects in object streams.
SharedBytes withObjectStreams(const SharedBytes& pdf) {
  QPDF rewritten;
  // The library reads from this buffer without copying it, so the buffer must live as long as the
  // QPDF object; the caller's reference sees to that.
  rewritten.processMemoryFile("fixture", reinterpret_cast<const char*>(pdf->data()), pdf->size());
  QPDFWriter writer(rewritten);
  writer.setOutputMemory();
  // The output target and the object stream mode must be set before write(), and the buffer can be
  // fetched only after it.
  writer.setObjectStreamMode(qpdf_o_generate);
  writer.write();
  std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
  return shareBytes(Bytes(buffer->getBuffer(), buffer->getBuffer() + buffer->getSize()));
}

TEST(Embedding, OnlyWhatThePagesShowReachesTheOutput) {
  // Page 1 draws a form XObject whose dictionary refers to page 2; page 2 has a link
  // annotation; the document has an outline. The file keeps its objects in object streams.
  FixturePdf fixture;
  QPDFObjectHandle first = fixture.addPage(1);
  QPDFObjectHandle second = fixture.addPage(2);
  QPDFObjectHandle link = fixture.pdf().makeIndirectObject(
      QPDFObjectHandle::parse("<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] >>"));
  // The link and page 2 refer to each other, so copying either one whole would bring the other
  // along.
  link.replaceKey("/P", second);
  second.replaceKey("/Annots", QPDFObjectHandle::newArray({link}));
  QPDFObjectHandle form = fixture.pdf().newStream("0 g");
  form.replaceDict(QPDFObjectHandle::parse("<< /Type /XObject /Subtype /Form /BBox [0 0 1 1] >>"));
  // Set after replaceDict, which would have dropped it. Copying the form's dictionary as it stands
  // would carry page 2 and its link into the output.
  form.getDict().replaceKey("/PageRef", second);
  first.replaceKey("/Resources",
                   QPDFObjectHandle::newDictionary(
                       {{"/XObject", QPDFObjectHandle::newDictionary({{"/Fm1", form}})}}));
  fixture.pdf().getRoot().replaceKey(
      "/Outlines", fixture.pdf().makeIndirectObject(QPDFObjectHandle::parse("<< /Count 0 >>")));

  SharedBytes output = imposeBooklet(withObjectStreams(fixture.bytes()), {.paper = "letter"});
  testing::OutputInspection inspection(output);
  int pageDictionaries = 0;
  for (QPDFObjectHandle object : inspection.pdf().getAllObjects()) {
    // Each match adds one. A source page that slipped through would push the total above the
    // number of output pages.
    pageDictionaries += object.isDictionary() && object.getKey("/Type").isNameAndEquals("/Page");
    EXPECT_FALSE(object.isDictionary() && object.getKey("/Type").isNameAndEquals("/Annot"));
  }
  EXPECT_EQ(pageDictionaries, inspection.pageCount());
  EXPECT_FALSE(inspection.pdf().getRoot().hasKey("/Outlines"));
  std::map<std::string, std::string> forms = savedForms(output);
  // The nested form is carried over with its content as it was, without the q and Q that page
  // forms get.
  EXPECT_TRUE(forms.contains("0 g"));
  // One form for each of the two pages and the one that page 1 draws.
  EXPECT_EQ(forms.size(), 3u);
  EXPECT_TRUE(testing::passesQpdfCheck(output));
}

TEST(Embedding, APageThatCannotBeEmbeddedKeepsItsEntryWithoutAForm) {
  FixturePdf fixture;
  fixture.addPage(1);
  fixture.addPage(2, {testing::kLetter, {}, false});
  fixture.addPage(3, {{0, 0, 0, 792}, {}, true});  // no width
  // An empty array leaves the page with no content stream at all.
  fixture.addPage(4).replaceKey("/Contents", QPDFObjectHandle::newArray());
  // The data stays as it was and only the filter changes, to one the library cannot decode.
  fixture.addPage(5)
      .getKey("/Contents")
      .replaceDict(QPDFObjectHandle::parse("<< /Filter /JBIG2Decode >>"));
  // A good page at the end shows that the failures before it do not stop the rest.
  fixture.addPage(6);
  Embedded embedded(fixture);

  std::vector<bool> hasForm;
  for (std::size_t index = 0; index < embedded.pages.size(); ++index) {
    hasForm.push_back(embedded.form(index).has_value());
  }
  EXPECT_EQ(hasForm, (std::vector<bool>{true, false, false, false, false, true}));
  // The page without width still has its entry and its box, so the pages after it keep their
  // places.
  EXPECT_EQ(embedded.pages[2].info.box, (Rect{0, 0, 0, 792}));
}

TEST(Embedding, ResourcesSharedByPagesAreCopiedOnce) {
  FixturePdf fixture;
  // The font must be an indirect object: direct ones have no number of their own, and the
  // comparison below would then hold even for two separate copies.
  QPDFObjectHandle font = fixture.pdf().makeIndirectObject(
      QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"));
  for (int number = 1; number <= 2; ++number) {
    // Each page gets its own resources dictionary; only the font inside is shared.
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    resources.replaceKey("/Font", QPDFObjectHandle::newDictionary({{"/F1", font}}));
    fixture.addPage(number).replaceKey("/Resources", resources);
  }
  Embedded embedded(fixture);
  auto fontIn = [&](std::size_t index) {
    QPDFObjectHandle form = *embedded.form(index);
    return form.getDict().getKey("/Resources").getKey("/Font").getKey("/F1");
  };
  EXPECT_EQ(fontIn(0).getObjGen(), fontIn(1).getObjGen());
  // The shared reference must also lead to the font's contents, not to an empty object.
  EXPECT_EQ(fontIn(0).getKey("/BaseFont").getName(), "/Helvetica");
}

// Unlike a page that cannot be embedded, which only loses its form, a wrong box name is an error.
// The page itself is sound, so the name alone causes it.
TEST(Embedding, AnInvalidBoxNameFailsTheWholeCall) {
  FixturePdf fixture;
  fixture.addPage(1);
  EXPECT_THROW(Embedded(fixture, "page"), EngineError);
}

TEST(OutputDocument, IsAPdf17WithInfoInUtcAndNothingElseOfTheSource) {
  FixturePdf fixture;
  QPDFObjectHandle page = fixture.addPage(1);
  page.replaceKey("/Annots",
                  QPDFObjectHandle::parse("[<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] >>]"));
  fixture.pdf().getRoot().replaceKey(
      "/Outlines", fixture.pdf().makeIndirectObject(QPDFObjectHandle::parse("<< /Count 0 >>")));
  SharedBytes output = imposeBooklet(fixture.bytes(), {.paper = "letter"});

  std::string text(output->begin(), output->end());
  // The version is read from the file's first eight bytes.
  EXPECT_EQ(text.substr(0, 8), "%PDF-1.7");
  testing::OutputInspection inspection(output);
  QPDFObjectHandle info = inspection.pdf().getTrailer().getKey("/Info");
  // Fourteen digits, from year to second, and a closing Z for UTC. The whole value has to match,
  // so an offset such as +02'00' would fail.
  std::regex utcDate(R"(D:\d{14}Z)");
  EXPECT_TRUE(std::regex_match(info.getKey("/CreationDate").getUTF8Value(), utcDate));
  EXPECT_EQ(info.getKey("/ModDate").getUTF8Value(), info.getKey("/CreationDate").getUTF8Value());
  EXPECT_EQ(info.getKey("/Creator").getUTF8Value(), "Plicora");
  // Only its presence is checked, not its text.
  EXPECT_FALSE(info.getKey("/Producer").getUTF8Value().empty());
  // Looks through every object, not just those reachable from the pages, so a leftover that
  // nothing refers to would be found as well.
  for (QPDFObjectHandle object : inspection.pdf().getAllObjects()) {
    EXPECT_FALSE(object.isDictionary() && object.hasKey("/Annots"));
    EXPECT_FALSE(object.isDictionary() && object.getKey("/Type").isNameAndEquals("/Annot"));
  }
  EXPECT_FALSE(inspection.pdf().getRoot().hasKey("/Outlines"));
  EXPECT_TRUE(testing::passesQpdfCheck(output));
}

}  // namespace
}  // namespace plicora
