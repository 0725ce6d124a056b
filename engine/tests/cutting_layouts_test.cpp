// Cut and stack and step and repeat: the pages each cell holds, the stack read back pile by pile
// as a guillotine leaves it, backs behind their fronts, and cut marks at every cut.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "fixture_pdf.h"
#include "output_inspection.h"
#include "plicora/engine.h"
#include "rendering.h"

namespace plicora {
namespace {

using testing::fixtureDocument;

// The fixture page number in each cell (fill order) of every face; 0 for an empty cell.
using Faces = std::vector<std::vector<int>>;

Faces cellsOfEveryFace(const SharedBytes& output, const GridFrame& grid,
                       const std::string& direction) {
  testing::OutputInspection inspection(output);
  Faces faces;
  for (int face = 0; face < inspection.pageCount(); ++face) {
    const Rect box = inspection.mediaBox(face);
    const Size sheet{box.width, box.height};
    std::vector<int> cells(static_cast<std::size_t>(grid.cols * grid.rows), 0);
    for (const testing::DrawnPage& drawn : inspection.drawnPages(face)) {
      const double x = drawn.area.x + drawn.area.width / 2;
      const double y = drawn.area.y + drawn.area.height / 2;
      for (int k = 0; k < grid.cols * grid.rows; ++k) {
        const Rect cell = gridCell(sheet, grid, k, direction);
        if (x > cell.x && x < cell.x + cell.width && y > cell.y && y < cell.y + cell.height) {
          cells[static_cast<std::size_t>(k)] = drawn.number;
        }
      }
    }
    faces.push_back(cells);
  }
  return faces;
}

// What the piles give when the stack is cut and the piles are laid on each other in cell order:
// every page of cell 0 top to bottom, then cell 1, and so on; an empty cell gives 0.
std::vector<int> readPiles(const Faces& sheets) {
  std::vector<int> read;
  for (std::size_t k = 0; k < sheets.at(0).size(); ++k) {
    for (const std::vector<int>& sheet : sheets) {
      read.push_back(sheet[k]);
    }
  }
  return read;
}

// 1, 2, … count (or every odd number up to it), then nothing but empty cells.
void expectInOrderThenEmpty(const std::vector<int>& read, int count, int step) {
  std::vector<int> expected;
  for (int page = 1; page <= count; page += step) {
    expected.push_back(page);
  }
  expected.resize(read.size(), 0);
  EXPECT_EQ(read, expected);
}

// The cell behind cell k when the sheet is turned over left to right.
long long cellBehind(const GridFrame& grid, int k, const std::string& direction) {
  const bool across = direction == "acrossThenDown";
  const int column = across ? k % grid.cols : k / grid.rows;
  const int row = across ? k / grid.cols : k % grid.rows;
  return gridIndex(grid, grid.cols - 1 - column, row, direction);
}

TEST(CutStack, TheCutPilesReadInOrderAndEachBackLiesBehindItsFront) {
  for (int pages : {1, 7, 8, 9, 24, 25}) {
    for (const GridFrame grid : {GridFrame{2, 2}, GridFrame{3, 1}}) {
      for (const char* direction : {"acrossThenDown", "downThenAcross"}) {
        for (bool doubleSided : {false, true}) {
          SCOPED_TRACE(std::to_string(pages) + " pages, " + std::to_string(grid.cols) + "x" +
                       std::to_string(grid.rows) + " " + direction +
                       (doubleSided ? ", two-sided" : ""));
          CutStackOptions options;
          options.paper = "letter";
          options.cols = grid.cols;
          options.rows = grid.rows;
          options.direction = direction;
          options.doubleSided = doubleSided;
          const Faces faces =
              cellsOfEveryFace(imposeCutStack(fixtureDocument(pages), options), grid, direction);
          if (!doubleSided) {
            expectInOrderThenEmpty(readPiles(faces), pages, 1);
            continue;
          }
          ASSERT_EQ(faces.size() % 2, 0u);
          Faces fronts;
          for (std::size_t face = 0; face < faces.size(); face += 2) {
            fronts.push_back(faces[face]);
            for (int k = 0; k < grid.cols * grid.rows; ++k) {
              const int front = faces[face][static_cast<std::size_t>(k)];
              const int back =
                  faces[face + 1][static_cast<std::size_t>(cellBehind(grid, k, direction))];
              EXPECT_EQ(back, front == 0 || front == pages ? 0 : front + 1) << "cell " << k;
            }
          }
          expectInOrderThenEmpty(readPiles(fronts), pages, 2);
        }
      }
    }
  }
}

TEST(StepAndRepeat, EachPageFillsEveryCellOfItsOwnFace) {
  struct Case {
    int pages;
    bool doubleSided;
    Faces faces;
  };
  const Case cases[] = {
      {1, false, {{1, 1, 1, 1}}},
      {2, false, {{1, 1, 1, 1}, {2, 2, 2, 2}}},
      {3, false, {{1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}}},
      {1, true, {{1, 1, 1, 1}, {0, 0, 0, 0}}},
      {2, true, {{1, 1, 1, 1}, {2, 2, 2, 2}}},
      {3, true, {{1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}, {0, 0, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.pages) + (c.doubleSided ? " two-sided" : ""));
    RepeatOptions options;
    options.paper = "letter";
    options.cols = 2;
    options.rows = 2;
    options.doubleSided = c.doubleSided;
    EXPECT_EQ(
        cellsOfEveryFace(imposeRepeat(fixtureDocument(c.pages), options), {2, 2}, "acrossThenDown"),
        c.faces);
  }
}

// The grid inside a margin, with a gap: the cells and where their edges are cut.
TEST(GridCell, CellsLieInsideTheMarginWithTheGapBetweenThem) {
  const Size letter{612, 792};
  testing::expectArea(gridCell(letter, {2, 2, 18, 12}, 0, "acrossThenDown"), {18, 402, 282, 372});
  testing::expectArea(gridCell(letter, {2, 2, 18, 12}, 3, "acrossThenDown"), {312, 18, 282, 372});
  testing::expectArea(gridCell(letter, {2, 2, 18, 12}, 1, "downThenAcross"), {18, 18, 282, 372});
  EXPECT_EQ(gridCell(letter, {3, 2}, 4, "acrossThenDown"),
            nUpCell(letter, 3, 2, 4, "acrossThenDown"));
  EXPECT_THROW(gridCell(letter, {2, 1, 310, 0}, 0, "acrossThenDown"), EngineError);
}

// Each mark as drawn: a 0.5-point line.
struct Mark {
  double x1, y1, x2, y2;
  bool operator==(const Mark&) const = default;
};

std::vector<Mark> marksOf(const std::string& content) {
  std::vector<Mark> marks;
  for (std::size_t at = content.find(" m\n"); at != std::string::npos;
       at = content.find(" m\n", at + 1)) {
    const std::size_t start = content.rfind('\n', at) + 1;
    const std::size_t end = content.find(" l\n", at);
    double x1, y1, x2, y2;
    if (std::sscanf(content.substr(start, end - start).c_str(), "%lf %lf m\n%lf %lf", &x1, &y1, &x2,
                    &y2) == 4) {
      marks.push_back({x1, y1, x2, y2});
    }
  }
  return marks;
}

TEST(CutMarks, EveryCutIsMarkedInTheMarginAndNoneOverACell) {
  struct Case {
    double margin;
    double gap;
    std::vector<double> xs;  // the cuts across the sheet's width
    std::vector<double> ys;
  };
  // A 2 x 1 letter sheet: 612 x 792.
  const Case cases[] = {
      {18, 0, {18, 306, 594}, {18, 774}},
      {18, 12, {18, 300, 312, 594}, {18, 774}},
      {5.9, 12, {}, {}},
      {0, 0, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("margin " + std::to_string(c.margin) + ", gap " + std::to_string(c.gap));
    NUpOptions options;
    options.paper = "letter";
    options.cols = 2;
    options.rows = 1;
    options.cutMarks = true;
    options.marginPt = c.margin;
    options.gapPt = c.gap;
    testing::OutputInspection output(imposeNUp(fixtureDocument(2), options));
    const std::string content = output.content(0);
    std::vector<Mark> expected;
    for (double x : c.xs) {
      expected.push_back({x, c.margin - 2, x, 2});
      expected.push_back({x, 792 - c.margin + 2, x, 790});
    }
    for (double y : c.ys) {
      expected.push_back({c.margin - 2, y, 2, y});
      expected.push_back({612 - c.margin + 2, y, 610, y});
    }
    EXPECT_EQ(marksOf(content), expected) << content;
    if (!expected.empty()) {
      EXPECT_NE(content.find("0.5 w"), std::string::npos);
    }
  }
}

// Without the new options the grid is the N-up grid of old, byte for byte but for the moment.
TEST(CutMarks, TheDefaultsLeaveTheGridAsItWas) {
  NUpOptions options;
  options.paper = "letter";
  options.cols = 2;
  options.rows = 2;
  const SharedBytes grid = imposeNUp(fixtureDocument(5), options);
  testing::OutputInspection output(grid);
  EXPECT_EQ(marksOf(output.content(0)), std::vector<Mark>{});
  testing::expectArea(output.drawnPages(0).at(0).area,
                      nUpCell({612, 792}, 2, 2, 0, "acrossThenDown"));
}

// Printed, cut and stacked: each pile's pages follow each other in the page colours, and each back,
// as the sheet is turned about its vertical centre line, lies upright behind its front.
TEST(CutStackPixels, ThePrintedStackCutIntoPilesReadsInOrder) {
  ASSERT_TRUE(testing::rendererInstalled());
  const int pages = 7;
  const GridFrame grid{2, 2};
  for (bool doubleSided : {false, true}) {
    SCOPED_TRACE(doubleSided ? "two-sided" : "one-sided");
    CutStackOptions options;
    options.paper = "letter";
    options.cols = 2;
    options.rows = 2;
    options.doubleSided = doubleSided;
    const SharedBytes output = imposeCutStack(fixtureDocument(pages), options);
    const int faces = testing::OutputInspection(output).pageCount();
    const int step = doubleSided ? 2 : 1;
    std::vector<testing::Image> images;
    for (int face = 1; face <= faces; ++face) {
      images.push_back(testing::renderPage(output, face));
    }
    int expected = 1;
    for (int k = 0; k < 4; ++k) {
      const Rect cell = gridCell({612, 792}, grid, k, "acrossThenDown");
      for (int sheet = 0; sheet < faces / step && expected <= pages; ++sheet) {
        const testing::Image& front = images[static_cast<std::size_t>(sheet * step)];
        const double x = cell.x + cell.width / 2;
        const double y = cell.y + cell.height / 2;
        EXPECT_TRUE(testing::looksLike(front, x, y, testing::pageColour(expected)))
            << "cell " << k << " sheet " << sheet;
        if (doubleSided && expected < pages) {
          const testing::Image& back = images[static_cast<std::size_t>(sheet * step + 1)];
          EXPECT_TRUE(testing::looksLike(back, 612 - x, y, testing::pageColour(expected + 1)));
          // Upright: the black band across the top fifth of the cell.
          EXPECT_TRUE(
              testing::looksLike(back, 612 - x, cell.y + cell.height * 0.95, testing::kBlack));
        }
        expected += step;
      }
    }
    EXPECT_GT(expected, pages);
  }
}

TEST(CuttingLayouts, AskForTwoSidedPrintingAboutTheEdgeTheSheetTurnsOn) {
  EXPECT_EQ(gridDuplex({612, 792}, true), Duplex::kFlipLongEdge);
  EXPECT_EQ(gridDuplex({792, 612}, true), Duplex::kFlipShortEdge);
  EXPECT_EQ(gridDuplex({792, 612}, false), Duplex::kSimplex);
  const nlohmann::json twoSided = {
      {"paper", "letter"}, {"cols", 2}, {"rows", 1}, {"doubleSided", true}};
  for (const char* layout : {"cutstack", "repeat"}) {
    const SharedBytes output = imposeWithParsedOptions(layout, fixtureDocument(4), twoSided);
    testing::OutputInspection inspection(output);
    EXPECT_EQ(inspection.pdf().getRoot().getKey("/ViewerPreferences").getKey("/Duplex").getName(),
              "/DuplexFlipLongEdge")
        << layout;
  }
}

}  // namespace
}  // namespace plicora
