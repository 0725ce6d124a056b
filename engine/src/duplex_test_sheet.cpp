// The duplex test sheet: one sheet whose back is laid out as a booklet's back face is, so that
// printing it two-sided shows whether the printer turns the paper as the booklets need.
#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "geometry.h"
#include "helvetica_text.h"
#include "numbering_text.h"
#include "output_document.h"
#include "print_preferences.h"
#include "win_ansi.h"

namespace plicora {
namespace {

constexpr Rgb kInk{0, 0, 0};

constexpr std::string_view kFrontWord = "FRONT";
constexpr std::string_view kBackWord = "BACK";
constexpr std::string_view kEdgeUp = "This edge up";
// The advice on the back, in two lines so that it fits a tall sheet at a readable size: the
// change from the setting the sheet was made with.
std::vector<std::string> adviceFor(bool flipBacks) {
  return {std::string("If this side is upside down, turn ") + (flipBacks ? "off" : "on") +
              " Flip backs upside-down",
          "(or choose the other flip edge)."};
}

// The layout, as fractions of the sheet's height (heights) and of its smaller side (widths).
constexpr double kArrowTip = 0.86;
constexpr double kArrowHeadBase = 0.68;
constexpr double kArrowTail = 0.54;
constexpr double kArrowHeadHalfWidth = 0.12;
constexpr double kArrowShaftHalfWidth = 0.04;
constexpr double kWordBaseline = 0.24;
constexpr double kWordMaxHeight = 0.18;
constexpr double kWordMaxWidth = 0.8;  // of the sheet's width
constexpr double kEdgeUpBaseline = 0.91;
constexpr double kEdgeUpSize = 0.05;
constexpr double kAdviceBaseline = 0.14;
constexpr double kAdviceMaxSize = 0.035;
constexpr double kAdviceMaxWidth = 0.9;  // of the sheet's width
constexpr double kLineSpacing = 1.4;

class FaceWriter {
 public:
  FaceWriter(OutputPage& page, QPDFObjectHandle font, Size sheet)
      : page_(page),
        font_(std::move(font)),
        sheet_(sheet),
        smaller_(std::min(sheet.width, sheet.height)) {}

  // The arrow from the middle of the sheet up to near its top edge, filled.
  void arrow() {
    const double x = sheet_.width / 2;
    const double head = kArrowHeadHalfWidth * smaller_;
    const double shaft = kArrowShaftHalfWidth * smaller_;
    const std::vector<Point> outline = {
        {x, height(kArrowTip)},
        {x + head, height(kArrowHeadBase)},
        {x + shaft, height(kArrowHeadBase)},
        {x + shaft, height(kArrowTail)},
        {x - shaft, height(kArrowTail)},
        {x - shaft, height(kArrowHeadBase)},
        {x - head, height(kArrowHeadBase)},
    };
    page_.saveState();
    page_.appendNumbers({kInk.red, kInk.green, kInk.blue});
    page_.appendOperators("rg\n");
    for (std::size_t i = 0; i < outline.size(); ++i) {
      page_.appendNumbers({outline[i].x, outline[i].y});
      page_.appendOperators(i == 0 ? "m\n" : "l\n");
    }
    page_.appendOperators("h\nf\n");
    page_.restoreState();
  }

  // The large word in the lower half, at the size at which either word fits.
  void word(std::string_view text) {
    const double widest =
        std::max(widthOfTextAtSize(kFrontWord, 1), widthOfTextAtSize(kBackWord, 1));
    const double size = std::min(kWordMaxHeight * sheet_.height / heightAtSize(1),
                                 kWordMaxWidth * sheet_.width / widest);
    centred(encodeWinAnsi(text), height(kWordBaseline), size);
  }

  void edgeUp() {
    centred(encodeWinAnsi(kEdgeUp), height(kEdgeUpBaseline), kEdgeUpSize * smaller_);
  }

  // The advice's lines near the bottom edge, all at the size at which the longest fits.
  void advice(const std::vector<std::string>& advice) {
    std::vector<std::string> lines;
    double widest = 0;
    for (std::string_view line : advice) {
      lines.push_back(encodeWinAnsi(line));
      widest = std::max(widest, widthOfWinAnsiTextAtSize(lines.back(), 1));
    }
    const double size =
        std::min(kAdviceMaxSize * smaller_, kAdviceMaxWidth * sheet_.width / widest);
    double baseline = height(kAdviceBaseline);
    for (const std::string& line : lines) {
      centred(line, baseline, size);
      baseline -= kLineSpacing * size;
    }
  }

 private:
  double height(double fraction) const { return fraction * sheet_.height; }

  void centred(const std::string& winAnsi, double baseline, double size) {
    const double width = widthOfWinAnsiTextAtSize(winAnsi, size);
    showText(page_, font_, winAnsi, {(sheet_.width - width) / 2, baseline}, size, kInk);
  }

  OutputPage& page_;
  QPDFObjectHandle font_;
  Size sheet_;
  double smaller_;
};

}  // namespace

SharedBytes makeDuplexTestSheet(const BookletOptions& options) {
  const Size sheet = sheetSize(options.paper, options.landscape);
  BookletOptions twoSided = options;
  twoSided.manualDuplex = false;
  OutputDocument output;
  setPrintPreferences(output.pdf(), bookletDuplex(twoSided));
  const QPDFObjectHandle font = addHelveticaFont(output.pdf());

  FaceWriter front(output.addPage(sheet), font, sheet);
  front.edgeUp();
  front.arrow();
  front.word(kFrontWord);

  OutputPage& backPage = output.addPage(sheet);
  const bool turned = beginSheetTransform(backPage, sheet, options.flipBacks, false);
  FaceWriter back(backPage, font, sheet);
  back.arrow();
  back.word(kBackWord);
  back.advice(adviceFor(options.flipBacks));
  endSheetTransform(backPage, turned);
  return output.save(0);
}

}  // namespace plicora
