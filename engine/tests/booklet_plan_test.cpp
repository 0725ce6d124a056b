// The booklet's plan of faces and its cells, and the orders of faces as imposed booklets draw them.
#include <gtest/gtest.h>

#include "fixture_pdf.h"
#include "output_inspection.h"
#include "plicora/engine.h"

namespace plicora {
namespace {

using testing::slotName;

// A face written as "left | right", pN for source page N and — for an empty half.
std::vector<std::string> faces(const std::vector<BookletSide>& plan, bool leadingBlank = false) {
  // A plan's halves hold entry numbers, which slotName turns into page names. With a leading blank
  // the first entry prints as — and entry 2 as p1, so plan and drawing can be compared as the same
  // text.
  std::vector<std::string> names;
  for (const BookletSide& side : plan) {
    names.push_back(slotName(side.leftPage, leadingBlank) + " | " +
                    slotName(side.rightPage, leadingBlank));
  }
  return names;
}

using Faces = std::vector<std::string>;

// The faces of an imposed booklet written the same way, each drawn page by the half it lies in.
Faces drawnFaces(const SharedBytes& output) {
  // Halves start out as — and change only when a page is found in them, so a face with nothing
  // drawn still yields "— | —" and keeps its place in the order.
  testing::OutputInspection inspection(output);
  Faces names;
  for (int i = 0; i < inspection.pageCount(); ++i) {
    std::string left = "—";
    std::string right = "—";
    // The page's left edge decides its half. On a 792-point sheet the fold is at 396; a right-hand
    // page that starts exactly there must count as right, hence the strict comparison.
    const double middle = inspection.mediaBox(i).width / 2;
    for (const testing::DrawnPage& drawn : inspection.drawnPages(i)) {
      (drawn.area.x < middle ? left : right) = "p" + std::to_string(drawn.number);
    }
    names.push_back(left + " | " + right);
  }
  return names;
}

// Each order once: planned, and drawn by the booklets whose options ask for it.
TEST(BookletPlan, OrdersPagesForEveryExample) {
  struct Case {
    const char* name;
    int entries;
    BookletPlanOptions options;
    Faces expected;
    // Booklets of the entries as pages (less the leading blank) that draw this order.
    std::vector<BookletOptions> imposed;
    // When set, the entries outnumber the source pages by one: 6 entries stand for the blank and 5
    // pages.
    bool leadingBlank = false;
  };
  // Within a signature the outermost sheet comes first, its front pairing the last entry with the
  // first. Entries are filled up to a multiple of 4: 10 entries take 12 slots even when 32 are
  // allowed, so slots 11 and 12 are blank. 20 in 8s gives signatures 1-8, 9-16 and a short one,
  // 17-20. Manual duplex lists the fronts in order, then the backs in reverse, so the first
  // sheet's back, p2 | p7, comes last.
  const Case cases[] = {
      {"8 left", 8, {}, {"p8 | p1", "p2 | p7", "p6 | p3", "p4 | p5"}, {{.paper = "letter"}}},
      {"8 right",
       8,
       {.binding = "right"},
       {"p1 | p8", "p7 | p2", "p3 | p6", "p5 | p4"},
       {{.paper = "a4", .binding = "right"}, {.paper = "letter", .rtl = true}}},
      {"6 left", 6, {}, {"— | p1", "p2 | —", "p6 | p3", "p4 | p5"}, {}},
      {"1 page", 1, {}, {"— | p1", "— | —"}, {{.paper = "letter"}}},
      {"5 after a leading blank",
       6,
       {},
       {"— | —", "p1 | —", "p5 | p2", "p3 | p4"},
       {{.paper = "letter", .prependBlank = true}},
       true},
      {"20 in 8s",
       20,
       {.signaturePages = 8},
       {"p8 | p1", "p2 | p7", "p6 | p3", "p4 | p5", "p16 | p9", "p10 | p15", "p14 | p11",
        "p12 | p13", "p20 | p17", "p18 | p19"},
       {}},
      {"10 in 32s",
       10,
       {.signaturePages = 32},
       {"— | p1", "p2 | —", "p10 | p3", "p4 | p9", "p8 | p5", "p6 | p7"},
       {}},
      {"8 in 4s",
       8,
       {.signaturePages = 4},
       {"p4 | p1", "p2 | p3", "p8 | p5", "p6 | p7"},
       {{.paper = "letter", .signaturePages = 4}}},
      {"8 duplex",
       8,
       {.manualDuplex = true},
       {"p8 | p1", "p6 | p3", "p4 | p5", "p2 | p7"},
       {{.paper = "letter", .manualDuplex = true}}},
      {"20 in 8s duplex",
       20,
       {.signaturePages = 8, .manualDuplex = true},
       {"p8 | p1", "p6 | p3", "p16 | p9", "p14 | p11", "p20 | p17", "p18 | p19", "p12 | p13",
        "p10 | p15", "p4 | p5", "p2 | p7"},
       {}},
      {"0 entries", 0, {}, {}, {}},
      {"negative signature",
       8,
       {.signaturePages = -4},
       {"p8 | p1", "p2 | p7", "p6 | p3", "p4 | p5"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(faces(planBooklet(c.entries, c.options), c.leadingBlank), c.expected);
    const int pages = c.entries - (c.leadingBlank ? 1 : 0);
    // Cases with an empty list are checked as plans only.
    for (const BookletOptions& options : c.imposed) {
      EXPECT_EQ(drawnFaces(imposeBooklet(testing::fixtureDocument(pages), options)), c.expected)
          << "imposed on " << options.paper << (options.rtl ? ", right to left" : "");
    }
  }
}

// Without manual duplex fronts and backs alternate, so 8 entries on two sheets give front, back,
// front, back.
TEST(BookletPlan, FlipBacksTurnsOnlyTheBackFaces) {
  std::vector<bool> turned;
  for (const BookletSide& side : planBooklet(8, {.flipBacksUpsideDown = true})) {
    turned.push_back(side.rotate180);
  }
  EXPECT_EQ(turned, (std::vector<bool>{false, true, false, true}));
}

std::vector<double> insetsOf(const std::vector<BookletSide>& plan) {
  std::vector<double> insets;
  for (const BookletSide& side : plan) {
    insets.push_back(side.creepInset);
  }
  return insets;
}

// Both faces of a sheet share one inset. 16 entries make four sheets, so the insets run from 0 to
// 3 steps, each appearing twice.
TEST(BookletPlan, CreepGrowsOneStepPerSheetFromTheOutermost) {
  EXPECT_EQ(insetsOf(planBooklet(16, {.creepInsetPerSheet = 1})),
            (std::vector<double>{0, 0, 1, 1, 2, 2, 3, 3}));
  // Each signature starts again from its outermost sheet.
  EXPECT_EQ(insetsOf(planBooklet(16, {.signaturePages = 8, .creepInsetPerSheet = 1})),
            (std::vector<double>{0, 0, 1, 1, 0, 0, 1, 1}));
  // The last face is the middle of the booklet, where consecutive pages meet at the fold; this
  // ties the largest inset to the innermost sheet.
  EXPECT_EQ(faces(planBooklet(16, {})).back(), "p8 | p9");
}

// The count is a double, so 2.5 reaches the check unrounded and gets the whole-number message
// rather than the one about multiples. A negative count is not refused: the orders above plan -4
// as one signature.
TEST(BookletPlan, PagesPerSignatureMustBeAWholeNumberAndAMultipleOf4) {
  const std::pair<double, const char*> cases[] = {
      {2.5, "Pages per signature must be a whole number, not 2.5"},
      {6, "Pages per signature must be a multiple of 4, not 6"},
      {2, "Pages per signature must be a multiple of 4, not 2"},
      {1, "Pages per signature must be a multiple of 4, not 1"},
      {30, "Pages per signature must be a multiple of 4, not 30"},
  };
  for (const auto& [signaturePages, message] : cases) {
    try {
      planBooklet(8, {.signaturePages = signaturePages});
      // Reached only when nothing was thrown; unlike FAIL, it lets the remaining cases run.
      ADD_FAILURE() << signaturePages;
    } catch (const EngineError& error) {
      EXPECT_STREQ(error.what(), message);
    }
  }
}

// Right-to-left wins over an explicit "left". The match is case-sensitive, and "Right" or an empty
// string falls back to left without an error.
TEST(Binding, RightOnlyForRightOrRtl) {
  EXPECT_EQ(resolveBinding("right", false), "right");
  EXPECT_EQ(resolveBinding("left", true), "right");
  EXPECT_EQ(resolveBinding("left", false), "left");
  EXPECT_EQ(resolveBinding("Right", false), "left");
  EXPECT_EQ(resolveBinding("", false), "left");
}

// Creep is taken from each half's outer edge and the gutter from its fold side. With creep 3 and
// gutter 10, a 396-point half keeps 396 - 3 - 10 = 383: the left cell starts at 3, the right one
// at 396 + 10 = 406.
TEST(BookletCells, GutterAndCreepNarrowTheHalves) {
  struct Case {
    Size sheet;
    double creep, gutter;
    Rect left, right;
  };
  const Case cases[] = {
      {{792, 612}, 0, 0, {0, 0, 396, 612}, {396, 0, 396, 612}},
      {{792, 612}, 3, 0, {3, 0, 393, 612}, {396, 0, 393, 612}},
      {{792, 612}, 3, 10, {3, 0, 383, 612}, {406, 0, 383, 612}},
      // The gutter is cut to 40 % of a half: 84 of 210.
      {{420, 595}, 0, 100, {0, 0, 126, 595}, {294, 0, 126, 595}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "sheet " << c.sheet.width << " x " << c.sheet.height
                                      << ", creep " << c.creep << ", gutter " << c.gutter);
    BookletCells cells = bookletCells(c.sheet, c.creep, c.gutter);
    EXPECT_EQ(cells.left, c.left);
    EXPECT_EQ(cells.right, c.right);
  }
}

}  // namespace
}  // namespace plicora
