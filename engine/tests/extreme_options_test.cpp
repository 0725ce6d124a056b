// Options at the edge of what a PDF can hold: each layout either refuses the value, naming it, or
// writes a file that qpdf --check finds sound.
#include <gtest/gtest.h>

#include "fixture_pdf.h"
#include "rendering.h"

namespace plicora {
namespace {

// The option comes with its value as the message prints it, such as "gapPt 1e+308". The limits
// themselves are accepted: the cases with 1e9 below must be written.
std::string outOfRange(const std::string& option) {
  return option + " cannot be written into a PDF: it must lie between -1000000000 and 1000000000.";
}

TEST(ExtremeOptions, RefusedWithTheirNameOrWrittenSoundly) {
  struct Case {
    const char* layout;
    // For "crop" this is the bare margin; for the other layouts it is a JSON object.
    const char* options;
    std::string message;  // empty: the output must pass qpdf --check
  };
  // Large values stand in the messages in plain digits up to at least 1e20 and with an exponent
  // from 1e30 at the latest. A negative gutter or creep gets the message of its own rule, even
  // where it also lies outside the PDF range. Values such as signaturePages, startAt and skipFirst
  // are accepted far beyond that range. A grid of 2147483647 x 2 has 4294967294 cells, more than a
  // 32-bit int holds; N-up and cut and stack must cope with it, while step and repeat refuses it
  // because it fills every cell.
  const Case cases[] = {
      {"crop", "1e308", outOfRange("marginPt 1e+308")},
      {"crop", "1e19", outOfRange("marginPt 10000000000000000000")},
      {"crop", "1e9", ""},
      {"crop", "1e-300", ""},
      {"nup", R"({"paper": "a4", "cols": 2, "rows": 1, "cellBorderPt": 1e308})",
       outOfRange("cellBorderPt 1e+308")},
      {"nup", R"({"paper": "a4", "cols": 2, "rows": 1, "cellBorderPt": 1e9})", ""},
      {"nup", R"({"paper": "a4", "cols": 2, "rows": 1, "scale": 1e308})",
       outOfRange("scale 1e+308")},
      {"nup", R"({"paper": "a4", "cols": 2, "rows": 1, "scale": -1e30})",
       outOfRange("scale -1e+30")},
      {"nup", R"({"paper": "a4", "cols": 2, "rows": 1, "scale": 1e9})", ""},
      {"nup", R"({"paper": "a4", "cols": 2, "rows": 1, "scale": 1e-300})", ""},
      {"nup", R"({"paper": "a4", "cols": 2147483647, "rows": 2})", ""},
      {"nup", R"({"paper": "a4", "cols": 2147483647, "rows": 2, "cutMarks": true, "marginPt": 18})",
       ""},
      {"nup", R"({"paper": "a4", "cols": 2, "rows": 1, "gapPt": 1e308})",
       outOfRange("gapPt 1e+308")},
      {"cutstack", R"({"paper": "a4", "cols": 2147483647, "rows": 2, "doubleSided": true})", ""},
      {"repeat", R"({"paper": "a4", "cols": 2147483647, "rows": 2})",
       "Step and repeat puts a copy in every cell: a grid of at most 10000 cells (got "
       "2147483647x2)."},
      {"booklet", R"({"paper": "a4", "gutterPt": -1e308})",
       "Gutter must be 0 pt or more, not -1e+308"},
      {"booklet", R"({"paper": "a4", "gutterPt": 1e308})", outOfRange("gutterPt 1e+308")},
      {"booklet", R"({"paper": "a4", "creepPt": 1e20})",
       outOfRange("creepPt 100000000000000000000")},
      {"booklet", R"({"paper": "a4", "creepPt": -1e20})",
       "Creep must be 0 pt or more, not -100000000000000000000"},
      {"booklet", R"({"paper": "a4", "creepPt": 0, "gutterPt": 1e9})", ""},
      {"booklet", R"({"paper": "a4", "signaturePages": 1e308})", ""},
      {"booklet", R"({"paper": "a4", "signaturePages": 4e15})", ""},
      {"mini", R"({"paper": "a4", "gutterPt": -1e308})",
       "Gutter must be 0 pt or more, not -1e+308"},
      {"mini", R"({"paper": "a4", "gutterPt": 1e9, "creepPt": 1e308})", ""},
      {"numbers", R"({"fontSizePt": 1e20})", outOfRange("fontSizePt 100000000000000000000")},
      {"numbers", R"({"marginPt": 1e308})", outOfRange("marginPt 1e+308")},
      {"numbers", R"({"marginPt": -1e300})", outOfRange("marginPt -1e+300")},
      {"numbers", R"({"fontSizePt": 1e-300, "marginPt": -1e9})", ""},
      {"numbers", R"({"startAt": 1e308, "skipFirst": -1e308})", ""},
      {"numbers", R"({"skipFirst": 1e308})", ""},
  };
  const SharedBytes source = testing::fixtureDocument(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.layout) + " " + c.options);
    try {
      const SharedBytes output = imposeWithJsonOptions(c.layout, source, c.options);
      // Reached only if the value was accepted, so a case that expects a refusal fails here.
      EXPECT_EQ(c.message, "");
      EXPECT_TRUE(testing::passesQpdfCheck(output));
    } catch (const EngineError& error) {
      // The whole text is compared, so the message must name the right option and value. An
      // unexpected refusal fails as well, since its text does not match the empty message.
      EXPECT_EQ(error.what(), c.message);
    }
  }
}

}  // namespace
}  // namespace plicora
