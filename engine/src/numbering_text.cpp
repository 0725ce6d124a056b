/*
 * Turns a page's number into text, measures it in Helvetica and finds where its baseline starts
 * and with which ink it is drawn. Widths and heights are summed in thousandths of the font size
 * and scaled at the end. The caller measures the encoded text first, because the right-aligned and
 * centred positions depend on its width. Unknown position names and unusable colours end in an
 * EngineError.
 */
#include "numbering_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "helvetica_metrics.h"
#include "win_ansi.h"

namespace plicora {
namespace {

// JavaScript's layout of the shortest digits d1...dk with the decimal exponent n (the value is
// 0.d1...dk x 10^n): plain digits from 1e-7 up to 1e21, exponent form outside.
std::string layOutDigits(const std::string& digits, int n) {
  const int k = static_cast<int>(digits.size());
  // Whole number: "15" with n = 3 gives "150".
  if (k <= n && n <= 21) {
    return digits + std::string(n - k, '0');
  }
  // The point falls inside the digits: "125" with n = 1 gives "1.25".
  if (0 < n && n <= 21) {
    return digits.substr(0, n) + "." + digits.substr(n);
  }
  // Zeros follow the point: "5" with n = -2 gives "0.005". The smallest value written this way is
  // 1e-6, where n is -5.
  if (-6 < n && n <= 0) {
    return "0." + std::string(-n, '0') + digits;
  }
  // The first digit moves before the point, so the exponent is n - 1: "15" with n = 22 gives
  // "1.5e+21".
  const std::string exponent = (n - 1 < 0 ? "e-" : "e+") + std::to_string(std::abs(n - 1));
  if (k == 1) {
    return digits + exponent;
  }
  return digits.substr(0, 1) + "." + digits.substr(1) + exponent;
}

// The search resumes behind the inserted text, so a replacement that contained the token would not
// loop.
void replaceAll(std::string& text, std::string_view token, const std::string& replacement) {
  for (auto at = text.find(token); at != std::string::npos;
       at = text.find(token, at + replacement.size()))
    text.replace(at, token.size(), replacement);
}

// The binary search relies on the table being sorted by left code, then right code. It yields the
// first pair not below the key, which may be a different pair, hence the equality test; an
// unlisted pair adjusts nothing.
int kerningAdjustment(std::uint8_t left, std::uint8_t right) {
  const auto& pairs = helvetica::kKerningPairs;
  const auto found = std::lower_bound(pairs.begin(), pairs.end(), std::pair{left, right},
                                      [](const auto& pair, const auto& key) {
                                        return std::pair{pair.left, pair.right} < key;
                                      });
  if (found == pairs.end() || found->left != left || found->right != right) {
    return 0;
  }
  return found->adjustment;
}

// A character for which the font has no width counts 250.
int advanceWidth(std::uint8_t code) {
  const int width = helvetica::kAdvanceWidths[code];
  return width > 0 ? width : 250;
}

enum class Across { kCentre, kOuter, kInner };
enum class Baseline { kBottom, kTop };

struct NumberPosition {
  std::string_view name;
  Across across;
  Baseline baseline;
};

constexpr std::array<NumberPosition, 6> kNumberPositions = {{
    {"bottomCenter", Across::kCentre, Baseline::kBottom},
    {"topCenter", Across::kCentre, Baseline::kTop},
    {"bottomOuter", Across::kOuter, Baseline::kBottom},
    {"bottomInner", Across::kInner, Baseline::kBottom},
    {"topOuter", Across::kOuter, Baseline::kTop},
    {"topInner", Across::kInner, Baseline::kTop},
}};

const NumberPosition& findNumberPosition(std::string_view position) {
  for (const auto& known : kNumberPositions) {
    if (known.name == position) {
      return known;
    }
  }
  throw EngineError("Unknown page-number position \"" + std::string(position) +
                    "\". Valid: bottomCenter, topCenter, bottomOuter, bottomInner, topOuter, "
                    "topInner.");
}

}  // namespace

// The order of the tests matters: zero comes before the sign, so -0 gives "0", and the sign before
// infinity, so negative infinity gives "-Infinity".
std::string shortestNumberText(double value) {
  if (std::isnan(value)) {
    return "NaN";
  }
  if (value == 0) {
    return "0";
  }
  if (value < 0) {
    return "-" + shortestNumberText(-value);
  }
  if (std::isinf(value)) {
    return "Infinity";
  }
  std::array<char, 32> buffer{};
  const auto end =
      std::to_chars(buffer.begin(), buffer.end(), value, std::chars_format::scientific).ptr;
  const std::string scientific(buffer.begin(), end);
  const auto e = scientific.find('e');
  std::string digits = scientific.substr(0, e);
  digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
  // The scientific form has one digit before the point, so n is its exponent plus one: 1234.5 is
  // "1.2345e+03", giving digits "12345" and n = 4.
  return layOutDigits(digits, std::atoi(scientific.c_str() + e + 1) + 1);
}

// An empty format means the bare number. "{n} / {total}" with 3 and 12 gives "3 / 12"; a format
// without tokens stays as it is.
std::string pageNumberText(std::string_view format, double number, double total) {
  std::string text(format.empty() ? "{n}" : format);
  replaceAll(text, "{n}", shortestNumberText(number));
  replaceAll(text, "{total}", shortestNumberText(total));
  return text;
}

// Kerning counts between neighbours only, so the last character adds just its advance. A sum of
// 1112 at size 12 is 13.344 points.
double widthOfWinAnsiTextAtSize(std::string_view winAnsi, double size) {
  long thousandths = 0;
  for (std::size_t i = 0; i < winAnsi.size(); ++i) {
    const auto code = static_cast<std::uint8_t>(winAnsi[i]);
    thousandths += advanceWidth(code);
    if (i + 1 < winAnsi.size()) {
      thousandths += kerningAdjustment(code, static_cast<std::uint8_t>(winAnsi[i + 1]));
    }
  }
  return static_cast<double>(thousandths) * size / 1000;
}

double widthOfTextAtSize(std::string_view text, double size) {
  return widthOfWinAnsiTextAtSize(encodeWinAnsi(text), size);
}

double heightAtSize(double size) {
  return helvetica::kAscender * size / 1000;
}

TextStart pageNumberStart(std::string_view position, const Rect& page, Size text, double margin,
                          bool rightHandPage) {
  const NumberPosition& found = findNumberPosition(position);
  const double left = page.x + margin;
  const double right = page.x + page.width - margin - text.width;
  // Outer and inner swap on a left-hand page, while centred positions ignore the side.
  Across across = found.across;
  if (!rightHandPage && across != Across::kCentre) {
    across = across == Across::kOuter ? Across::kInner : Across::kOuter;
  }
  // On a right-hand page the outer side is the right edge and the inner side the left edge.
  const double x = across == Across::kCentre  ? page.x + page.width / 2 - text.width / 2
                   : across == Across::kOuter ? right
                                              : left;
  // The start is a baseline, so a top position goes down by the text height as well as the margin.
  const double y = found.baseline == Baseline::kBottom
                       ? page.y + margin
                       : page.y + page.height - margin - text.height;
  return {x, y};
}

NumberInk numberInk(const std::vector<double>& colorRGBA) {
  if (colorRGBA.size() != 4) {
    throw EngineError("A page-number colour has four numbers (red, green, blue, opacity), not " +
                      std::to_string(colorRGBA.size()));
  }
  const double opacity = colorRGBA[3];
  const Rgb colour = makeRgb(colorRGBA[0], colorRGBA[1], colorRGBA[2]);
  // Written as a negated range so that NaN is refused too.
  if (!(opacity >= 0 && opacity <= 1)) {
    throw EngineError("Invalid opacity " + shortestNumberText(opacity) +
                      ": opacity lies between 0 and 1");
  }
  return {colour, opacity};
}

}  // namespace plicora
