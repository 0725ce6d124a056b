// The duplex test sheet: its two faces and their texts, the duplex it asks for, and, rendered, a
// back that reads the same way up as the front exactly when the sheet is turned about the edge
// the settings name.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "output_inspection.h"
#include "rendering.h"

namespace plicora {
namespace {

using testing::Image;
using testing::OutputInspection;

// The texts a content stream shows, each decoded from its hex string.
std::vector<std::string> shownTexts(const std::string& content) {
  std::vector<std::string> texts;
  for (std::size_t open = content.find('<'); open != std::string::npos;
       open = content.find('<', open + 1)) {
    const std::size_t close = content.find("> Tj", open);
    if (close == std::string::npos) {
      break;
    }
    std::string text;
    for (std::size_t i = open + 1; i + 1 < close; i += 2) {
      text += static_cast<char>(std::stoi(content.substr(i, 2), nullptr, 16));
    }
    texts.push_back(text);
    open = close;
  }
  return texts;
}

const char* duplexOf(const SharedBytes& pdf) {
  nlohmann::json objects = nlohmann::json::parse(testing::qpdfJson(pdf))["qpdf"][1];
  std::string root = objects["trailer"]["value"]["/Root"];
  std::string duplex = objects["obj:" + root]["value"]["/ViewerPreferences"]["/Duplex"];
  return duplex == "/DuplexFlipShortEdge"  ? "short"
         : duplex == "/DuplexFlipLongEdge" ? "long"
                                           : "?";
}

// A face as a person sees it, in the sheet's points; `at` gives the colour of a point.
using Face = std::function<testing::Colour(double x, double y)>;

bool inked(testing::Colour colour) {
  return colour.red < 160 && colour.green < 160 && colour.blue < 160;
}

// Whether anything is printed in the band between the two heights (fractions of the sheet's).
bool inkInBand(const Face& face, Size sheet, double from, double to) {
  for (double y = from * sheet.height; y <= to * sheet.height; y += 1) {
    for (double x = 0; x < sheet.width; x += 1) {
      if (inked(face(x, y))) {
        return true;
      }
    }
  }
  return false;
}

// The share of points of the arrow's area, from the sheet's middle to near its top, that two
// faces print differently.
double arrowDifference(const Face& one, const Face& other, Size sheet) {
  const double half = 0.13 * std::min(sheet.width, sheet.height);
  int points = 0;
  int differing = 0;
  for (double y = 0.5 * sheet.height; y <= 0.88 * sheet.height; y += 2) {
    for (double x = sheet.width / 2 - half; x <= sheet.width / 2 + half; x += 2) {
      ++points;
      differing += inked(one(x, y)) != inked(other(x, y)) ? 1 : 0;
    }
  }
  return static_cast<double>(differing) / points;
}

struct Case {
  const char* paper;
  bool landscape;
  bool flipBacks;
  Size sheet;
  // The edge the settings name: the printed status's and the print dialog's.
  const char* edge;
};

TEST(DuplexTestSheet, TheBackIsUprightExactlyWhenTurnedAboutTheEdgeOfTheSettings) {
  ASSERT_TRUE(testing::rendererInstalled());
  const Case cases[] = {
      // The booklets' sheet lies wide unless landscape; flipped backs take the other edge.
      {"letter", false, false, {792, 612}, "short"},
      {"letter", false, true, {792, 612}, "long"},
      {"a4", true, false, {595, 842}, "long"},
      {"a4", true, true, {595, 842}, "short"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.paper) + (c.landscape ? " landscape" : "") +
                 (c.flipBacks ? " flipped backs" : ""));
    const SharedBytes sheet =
        makeDuplexTestSheet({.paper = c.paper, .landscape = c.landscape, .flipBacks = c.flipBacks});
    EXPECT_TRUE(testing::passesQpdfCheck(sheet));
    EXPECT_STREQ(duplexOf(sheet), c.edge);
    OutputInspection output(sheet);
    ASSERT_EQ(output.pageCount(), 2);
    for (int face = 0; face < 2; ++face) {
      const Rect box = output.mediaBox(face);
      EXPECT_NEAR(box.width, c.sheet.width, 0.01);
      EXPECT_NEAR(box.height, c.sheet.height, 0.01);
    }
    EXPECT_EQ(shownTexts(output.content(0)), (std::vector<std::string>{"This edge up", "FRONT"}));
    EXPECT_EQ(shownTexts(output.content(1)),
              (std::vector<std::string>{"BACK",
                                        c.flipBacks ? "If this side is upside down, turn off Flip "
                                                      "backs upside-down"
                                                    : "If this side is upside down, turn on Flip "
                                                      "backs upside-down",
                                        "(or choose the other flip edge)."}));

    const Size size = c.sheet;
    const Image frontImage = testing::renderPage(sheet, 1);
    const Image backImage = testing::renderPage(sheet, 2);
    const Face front = [&](double x, double y) { return frontImage.atPoint(x, y); };
    // "This edge up" along the top edge, nothing along the bottom one.
    EXPECT_TRUE(inkInBand(front, size, 0.88, 0.97));
    EXPECT_FALSE(inkInBand(front, size, 0.03, 0.12));
    for (const char* turn : {"short", "long"}) {
      SCOPED_TRACE(std::string("turned about the ") + turn + " edge");
      // Seen with the front's top edge kept at the top: a turn about a vertical edge shows the
      // back as printed, a turn about a horizontal edge shows it turned by 180°.
      const bool verticalEdge = (std::string(turn) == "short") == (size.width > size.height);
      const Face back = [&](double x, double y) {
        return verticalEdge ? backImage.atPoint(x, y)
                            : backImage.atPoint(size.width - x, size.height - y);
      };
      const bool upright = std::string(turn) == c.edge;
      EXPECT_EQ(arrowDifference(front, back, size) < 0.05, upright);
      // The advice along the bottom edge, nothing along the top one.
      EXPECT_EQ(inkInBand(back, size, 0.03, 0.12), upright);
      EXPECT_EQ(inkInBand(back, size, 0.88, 0.97), !upright);
    }
  }
}

// The text a reader extracts from the face (1-based), lines joined by spaces.
std::string extractedText(const SharedBytes& pdf, int face) {
  testing::TemporaryFolder folder;
  testing::writeFile(folder.path("sheet.pdf"), *pdf);
  const std::string command = "'" PDFTOTEXT_TOOL "' -f " + std::to_string(face) + " -l " +
                              std::to_string(face) + " '" + folder.path("sheet.pdf") + "' '" +
                              folder.path("sheet.txt") + "'";
  EXPECT_EQ(std::system(command.c_str()), 0);
  const Bytes text = testing::readFile(folder.path("sheet.txt"));
  std::string joined;
  for (std::uint8_t c : text) {
    joined += c == '\n' || c == '\f' ? ' ' : static_cast<char>(c);
  }
  return joined;
}

TEST(DuplexTestSheet, TheBackNamesTheChangeFromTheCurrentSetting) {
  const std::pair<bool, const char*> cases[] = {
      {false, "If this side is upside down, turn on Flip backs upside-down"},
      {true, "If this side is upside down, turn off Flip backs upside-down"},
  };
  for (const auto& [flipBacks, advice] : cases) {
    const std::string back =
        extractedText(makeDuplexTestSheet({.paper = "a4", .flipBacks = flipBacks}), 2);
    EXPECT_NE(back.find(advice), std::string::npos) << back;
    EXPECT_NE(back.find("(or choose the other flip edge)."), std::string::npos) << back;
  }
}

TEST(DuplexTestSheet, AsksForTwoSidedPrintingAlsoInManualDuplexOrder) {
  const SharedBytes sheet = makeDuplexTestSheetWithParsedOptions(
      nlohmann::json{{"paper", "letter"}, {"manualDuplex", true}});
  EXPECT_STREQ(duplexOf(sheet), "short");
}

TEST(DuplexTestSheet, AnUnknownPaperFails) {
  EXPECT_THROW(makeDuplexTestSheet({.paper = "A4"}), EngineError);
}

}  // namespace
}  // namespace plicora
