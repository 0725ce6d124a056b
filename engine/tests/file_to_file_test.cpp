// Imposing from file to file, and the document ID of every output.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <nlohmann/json.hpp>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <stdexcept>

#include "fixture_pdf.h"
#include "plicora/engine.h"
#include "rendering.h"

namespace plicora {
namespace {

using testing::fixtureDocument;

// An open file holding the bytes, for as long as the object lives.
class SourceFile {
 public:
  // Writes the bytes to a file in a folder of its own, then opens that file read-only. The path
  // passed to open is built again from the folder, which is ready because it is declared before
  // the descriptor.
  explicit SourceFile(const Bytes& bytes) {
    testing::writeFile(folder_.path("in.pdf"), bytes);
    descriptor_ = ::open(folder_.path("in.pdf").c_str(), O_RDONLY | O_CLOEXEC);
  }
  // Runs before the members are destroyed, so the descriptor is closed while the folder still
  // exists.
  ~SourceFile() { ::close(descriptor_); }
  // A copy would hold the same descriptor number, and the two destructors would close it twice.
  SourceFile(const SourceFile&) = delete;
  SourceFile& operator=(const SourceFile&) = delete;
  int descriptor() const { return descriptor_; }

 private:
  testing::TemporaryFolder folder_;
  int descriptor_ = -1;
};

struct FileOutput {
  // What the engine returned: false when the layout had nothing to do.
  bool written = false;
  Bytes bytes;
  // How many times the sink was called, which tells "never called" from "called with no bytes".
  int parts = 0;
};

// Runs one layout from a descriptor and gathers what the sink receives. The source file lives
// until the return, so it stays open for the whole run; an exception passes through to the caller
// and still closes it.
FileOutput imposeFile(const char* layout, const Bytes& source, const char* json) {
  SourceFile file(source);
  FileOutput output;
  output.written = imposeFileWithParsedOptions(
      layout, file.descriptor(),
      [&output](const std::uint8_t* data, std::size_t size) {
        // The pieces are joined in the order they arrive, so the result is a whole PDF only if the
        // engine hands them over from first byte to last.
        output.bytes.insert(output.bytes.end(), data, data + size);
        ++output.parts;
      },
      parseJsonOptions(json));
  return output;
}

// The document in qpdf's QDF form, without its ID and its moments of creation and change: what
// two outputs of the same imposition have in common when made at different moments.
std::string withoutIdOrMoments(const Bytes& pdf) {
  QPDF document;
  // qpdf reads from this memory without copying it, so the bytes must outlive the document.
  document.processMemoryFile("output", reinterpret_cast<const char*>(pdf.data()), pdf.size());
  QPDFObjectHandle trailer = document.getTrailer();
  trailer.removeKey("/ID");
  // The handle refers to the dictionary inside the document, so removing a key here changes what
  // is written below.
  trailer.getKey("/Info").removeKey("/CreationDate");
  trailer.getKey("/Info").removeKey("/ModDate");
  QPDFWriter writer(document);
  writer.setOutputMemory();
  writer.setQDFMode(true);
  // The writer puts in an ID of its own even though the old one was removed; a fixed one keeps two
  // equal documents equal byte for byte.
  writer.setStaticID(true);
  writer.write();
  std::shared_ptr<Buffer> written = writer.getBufferSharedPointer();
  return {reinterpret_cast<const char*>(written->getBuffer()), written->getSize()};
}

// The source with its cross-reference offset spoiled, which qpdf repairs by reading the whole
// file for its objects.
Bytes withSpoiledXref(const SharedBytes& pdf) {
  std::string text(pdf->begin(), pdf->end());
  // The last occurrence is the one a reader starts from, and 10 is the length of the word with its
  // line break, so this is the first digit of the offset.
  std::size_t at = text.rfind("startxref\n") + 10;
  // Only the digits up to the next line break change: "startxref\n5321\n" becomes
  // "startxref\n17\n". Everything before them keeps its position.
  text.replace(at, text.find('\n', at) - at, "17");
  return {text.begin(), text.end()};
}

// The two words of the document's /ID.
std::pair<std::string, std::string> documentId(const SharedBytes& pdf) {
  QPDF document;
  document.processMemoryFile("output", reinterpret_cast<const char*>(pdf->data()), pdf->size());
  QPDFObjectHandle id = document.getTrailer().getKey("/ID");
  return {id.getArrayItem(0).getStringValue(), id.getArrayItem(1).getStringValue()};
}

// Each case runs twice from a file and twice from memory, once with the sound source and once with
// the spoiled one. Comparing the raw outputs would fail, since each run makes an ID of its own.
TEST(FileToFile, WritesWhatTheBytesAreApartFromTheIdAndTheMoment) {
  const SharedBytes source = fixtureDocument(5);
  const SharedBytes repaired = shareBytes(withSpoiledXref(source));
  const std::pair<const char*, const char*> cases[] = {
      {"booklet", R"({"paper": "letter", "cropMarks": true, "creepPt": 2})"},
      {"mini", R"({"paper": "a4", "prependBlank": true})"},
      {"nup", R"({"paper": "a4", "cols": 2, "rows": 3, "cellBorderPt": 1})"},
      {"numbers", R"({"position": "topOuter", "format": "p. {n}"})"},
      {"crop", "18"},
  };
  for (const SharedBytes& pdf : {source, repaired}) {
    for (const auto& [layout, json] : cases) {
      SCOPED_TRACE(std::string(layout) +
                   (pdf == source ? " of the sound file" : " of the repaired file"));
      FileOutput output = imposeFile(layout, *pdf, json);
      EXPECT_TRUE(output.written);
      EXPECT_EQ(withoutIdOrMoments(output.bytes),
                withoutIdOrMoments(*imposeWithJsonOptions(layout, pdf, json)));
      EXPECT_TRUE(testing::passesQpdfCheck(shareBytes(output.bytes)));
    }
  }
}

// With a margin of 0, a grid of one cell or a fixture given no pages, the engine must report false
// and leave the sink alone, so that no empty or partial output appears.
TEST(FileToFile, LeavesNothingToDoToTheCaller) {
  const std::tuple<const char*, SharedBytes, const char*> cases[] = {
      {"crop", fixtureDocument(2), "0"},
      {"nup", fixtureDocument(2), R"({"paper": "a4", "cols": 1, "rows": 1})"},
      {"booklet", testing::FixturePdf().bytes(), R"({"paper": "letter"})"},
  };
  for (const auto& [layout, pdf, json] : cases) {
    FileOutput output = imposeFile(layout, *pdf, json);
    EXPECT_FALSE(output.written) << layout;
    EXPECT_EQ(output.parts, 0) << layout;
  }
}

TEST(FileToFile, FailsAsTheBytesDo) {
  const Bytes notPdf = {'n', 'o', 't', ' ', 'a', ' ', 'P', 'D', 'F'};
  // Stays empty if the run from memory does not throw; the comparison below then fails against the
  // message of the other run.
  std::string fromBytes;
  try {
    imposeWithJsonOptions("numbers", shareBytes(notPdf), "");
  } catch (const std::exception& error) {
    fromBytes = error.what();
  }
  try {
    imposeFile("numbers", notPdf, "");
    ADD_FAILURE() << "a file that is not a PDF was imposed";
  } catch (const std::exception& error) {
    EXPECT_EQ(error.what(), fromBytes);
  }
}

// An exception thrown by the sink must come out of the engine with its message unchanged, so that
// the caller learns why writing stopped. Comparing the text tells it from an error the engine
// raises itself.
TEST(FileToFile, EndsWithTheSinksFailure) {
  SourceFile file(*fixtureDocument(3));
  auto full = [](const std::uint8_t*, std::size_t) {
    throw std::runtime_error("the disk is full");
  };
  try {
    imposeFileWithParsedOptions("numbers", file.descriptor(), full, parseJsonOptions(""));
    ADD_FAILURE() << "a failing sink went unnoticed";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "the disk is full");
  }
}

// The first word names the document across its versions and is carried over from the source; the
// second belongs to one output. Both runs have the same input, so a second word derived from
// source and options alone would fail here.
TEST(DocumentId, KeepsTheSourcesFirstWordAndDiffersBetweenOutputs) {
  const SharedBytes source = fixtureDocument(2);
  const auto first = documentId(imposeWithJsonOptions("numbers", source, ""));
  const auto second = documentId(imposeWithJsonOptions("numbers", source, ""));
  EXPECT_EQ(first.first, documentId(source).first);
  EXPECT_EQ(second.first, first.first);
  EXPECT_NE(second.second, first.second);
}

}  // namespace
}  // namespace plicora
