#include <gtest/gtest.h>

#include "plicora/engine.h"

namespace plicora {
namespace {

// Helvetica: digits 556, space 278, P 667, a g e 556, o 556, f 278, T 611, A 667,
// period 278, V 667; kerning pairs P a -40, T o -120, A V -70, r period -50.
TEST(Helvetica, WidthIsAdvanceWidthsPlusKerningTimesSize) {
  struct Case {
    std::string text;
    double size;
    double width;
  };
  const Case cases[] = {
      {"1", 10, 5.56},
      {"10 of 10", 10, 36.14},
      {"Page 3", 10, 31.29},  // 3169 - 40 for P before a
      {"To", 12, 12 * (611 + 556 - 120) / 1000.0},
      {"AV", 1000, 667 + 667 - 70},
      {"r.", 1000, 333 + 278 - 50},
      {"\u20ac", 1000, 556},
      {"", 10, 0},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(widthOfTextAtSize(c.text, c.size), c.width) << c.text;
}

TEST(Helvetica, HeightIsTheAscender) {
  EXPECT_DOUBLE_EQ(heightAtSize(10), 7.18);
  EXPECT_DOUBLE_EQ(heightAtSize(1000), 718);
}

TEST(Helvetica, WidthFailsOnTextOutsideWinAnsi) {
  EXPECT_THROW(widthOfTextAtSize("\u4e2d", 10), EngineError);
}

}  // namespace
}  // namespace plicora
