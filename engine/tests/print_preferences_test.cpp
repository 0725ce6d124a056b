// Every output asks print dialogs for actual size and for the duplex its faces need; printed so,
// each page of a booklet has the page that follows it behind it, upright.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "fixture_pdf.h"
#include "output_inspection.h"
#include "rendering.h"

namespace plicora {
namespace {

using nlohmann::json;
using testing::OutputInspection;

// The catalog's /ViewerPreferences as qpdf's JSON shows it.
json viewerPreferences(const SharedBytes& pdf) {
  json objects = json::parse(testing::qpdfJson(pdf))["qpdf"][1];
  std::string root = objects["trailer"]["value"]["/Root"];
  return objects["obj:" + root]["value"].value("/ViewerPreferences", json());
}

TEST(PrintPreferences, EveryFormatAndFlagAsksForItsDuplex) {
  struct Case {
    const char* layout;
    const char* options;
    const char* duplex;
  };
  const Case cases[] = {
      // A wide sheet turns about its short edge, a tall one (landscape paper) about its long
      // edge; backs flipped upside down take the other edge.
      {"booklet", R"({"paper": "letter"})", "/DuplexFlipShortEdge"},
      {"booklet", R"({"paper": "letter", "flipBacks": true})", "/DuplexFlipLongEdge"},
      {"booklet", R"({"paper": "a4", "landscape": true})", "/DuplexFlipLongEdge"},
      {"booklet", R"({"paper": "a4", "landscape": true, "flipBacks": true})",
       "/DuplexFlipShortEdge"},
      {"booklet", R"({"paper": "letter", "manualDuplex": true})", "/Simplex"},
      {"booklet", R"({"paper": "a5", "landscape": true, "flipBacks": true, "manualDuplex": true})",
       "/Simplex"},
      {"booklet", R"({"paper": "letter", "rtl": true, "signaturePages": 4, "mirror": true})",
       "/DuplexFlipShortEdge"},
      {"mini", R"({"paper": "letter"})", "/DuplexFlipShortEdge"},
      {"mini", R"({"paper": "letter", "flipBacks": true})", "/DuplexFlipLongEdge"},
      {"mini", R"({"paper": "a4", "landscape": true})", "/DuplexFlipLongEdge"},
      {"mini", R"({"paper": "a4", "landscape": true, "flipBacks": true})", "/DuplexFlipShortEdge"},
      {"mini", R"({"paper": "letter", "manualDuplex": true})", "/Simplex"},
      {"mini", R"({"paper": "tabloid", "landscape": true, "manualDuplex": true})", "/Simplex"},
      {"nup", R"({"paper": "letter", "cols": 2, "rows": 1})", "/Simplex"},
      {"nup", R"({"paper": "a4", "landscape": true, "cols": 2, "rows": 2, "mirror": true})",
       "/Simplex"},
      {"numbers", "{}", "/Simplex"},
      {"crop", "18", "/Simplex"},
  };
  const SharedBytes source = testing::fixtureDocument(8);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.layout) + " " + c.options);
    EXPECT_EQ(viewerPreferences(imposeWithJsonOptions(c.layout, source, c.options)),
              (json{{"/PrintScaling", "/None"}, {"/Duplex", c.duplex}}));
  }
  EXPECT_EQ(bookletDuplex({.paper = "b5", .flipBacks = true}), Duplex::kFlipLongEdge);
}

// The point behind this one on the sheet's other face, in that face's own rendering, when the
// printer turns the sheet over about its vertical or its horizontal centre line.
Point behind(Point point, Size sheet, bool aboutVerticalAxis) {
  return aboutVerticalAxis ? Point{sheet.width - point.x, point.y}
                           : Point{point.x, sheet.height - point.y};
}

// Each fixture page shares a leaf with its neighbour: 1 with 2, 3 with 4, and so on.
int leafPartner(int page) {
  return page % 2 == 1 ? page + 1 : page - 1;
}

TEST(PrintPreferences, PrintedWithItsDuplexEachPageBacksOntoItsNeighbourUpright) {
  ASSERT_TRUE(testing::rendererInstalled());
  const SharedBytes source = testing::fixtureDocument(8);
  for (const char* layout : {"booklet", "mini"}) {
    for (const char* options :
         {R"({"paper": "letter"})", R"({"paper": "letter", "flipBacks": true})",
          R"({"paper": "letter", "landscape": true})",
          R"({"paper": "letter", "landscape": true, "flipBacks": true})",
          R"({"paper": "letter", "binding": "right", "gutterPt": 12})"}) {
      SCOPED_TRACE(std::string(layout) + " " + options);
      const SharedBytes output = imposeWithJsonOptions(layout, source, options);
      OutputInspection inspection(output);
      const Rect box = inspection.mediaBox(0);
      const Size sheet{box.width, box.height};
      const bool wide = sheet.width > sheet.height;
      const bool aboutVerticalAxis =
          (viewerPreferences(output)["/Duplex"] == "/DuplexFlipShortEdge") == wide;
      for (int face = 0; face < inspection.pageCount(); face += 2) {
        const testing::Image front = testing::renderPage(output, face + 1);
        const testing::Image back = testing::renderPage(output, face + 2);
        for (const testing::DrawnPage& page : inspection.drawnPages(face)) {
          SCOPED_TRACE("page " + std::to_string(page.number));
          // The page's middle, and a point in its top fifth, the band that shows its top.
          const Point middle{page.area.x + page.area.width / 2, page.area.y + page.area.height / 2};
          const Point top{middle.x, middle.y + (page.upsideDown ? -0.4 : 0.4) * page.area.height};
          EXPECT_TRUE(
              testing::looksLike(front, middle.x, middle.y, testing::pageColour(page.number)));
          EXPECT_TRUE(testing::looksLike(front, top.x, top.y, testing::kBlack));
          // Behind the page lies its neighbour, its top behind the page's top: the reader who
          // turns the leaf about its fold sees it upright.
          const Point backMiddle = behind(middle, sheet, aboutVerticalAxis);
          const Point backTop = behind(top, sheet, aboutVerticalAxis);
          EXPECT_TRUE(testing::looksLike(back, backMiddle.x, backMiddle.y,
                                         testing::pageColour(leafPartner(page.number))));
          EXPECT_TRUE(testing::looksLike(back, backTop.x, backTop.y, testing::kBlack));
        }
      }
    }
  }
}

}  // namespace
}  // namespace plicora
