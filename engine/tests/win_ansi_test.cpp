/*
 * Table-driven checks of encodeWinAnsi: one test for texts it must convert, one for texts it must
 * refuse with an EngineError. Refusals are compared by their full message, so the wording is fixed
 * here too.
 */
#include "win_ansi.h"

#include <gtest/gtest.h>

#include "plicora/engine.h"

namespace plicora {
namespace {

TEST(WinAnsi, EncodesThePrintableCharactersOfCodePage1252) {
  struct Case {
    std::string utf8;
    std::string winAnsi;
  };
  // Characters from U+00A0 to U+00FF keep their code as the byte, while others such as the euro
  // sign move into 0x80 to 0x9f.
  const Case cases[] = {
      {"Page 3 of 10", "Page 3 of 10"},
      {"~", "~"},
      {"\u00a0\u00e9\u00ff", "\xa0\xe9\xff"},  // no-break space, e acute, y diaeresis
      {"\u20ac", "\x80"},                      // euro sign
      {"\u201cQ\u201d \u2013 \u2122", "\x93Q\x94 \x96 \x99"},  // quotes, en dash, trade mark
      {"\u0178", "\x9f"},                                      // Y diaeresis
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(encodeWinAnsi(c.utf8), c.winAnsi) << c.utf8;
}

TEST(WinAnsi, RefusesCharactersOutsideItNamingCharacterAndCode) {
  struct Case {
    std::string utf8;
    std::string message;
  };
  // Codes appear in unpadded lower-case hex, and malformed UTF-8 is reported by the byte its
  // sequence starts with: 0xc0 for c0 af.
  const Case cases[] = {
      {"1 \u4e2d", "WinAnsi cannot encode \"\u4e2d\" (0x4e2d)"},
      {"a\tb", "WinAnsi cannot encode \"\t\" (0x9)"},
      {"\x7f", "WinAnsi cannot encode \"\x7f\" (0x7f)"},
      {"\u0081", "WinAnsi cannot encode \"\u0081\" (0x81)"},  // a hole of code page 1252
      {"\U0001F600", "WinAnsi cannot encode \"\U0001F600\" (0x1f600)"},
      {"\xff", "WinAnsi cannot encode the byte 0xff, which is not UTF-8"},
      {"\xc0\xaf", "WinAnsi cannot encode the byte 0xc0, which is not UTF-8"},  // overlong
      {"\xe2\x82", "WinAnsi cannot encode the byte 0xe2, which is not UTF-8"},  // cut short
  };
  for (const auto& c : cases) {
    try {
      encodeWinAnsi(c.utf8);
      // Reached only when nothing was thrown; an exception of another type leaves the loop and
      // fails the test.
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const EngineError& error) {
      EXPECT_EQ(error.what(), c.message);
    }
  }
}

}  // namespace
}  // namespace plicora
