#include "win_ansi.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <optional>

#include "plicora/engine.h"

namespace plicora {
namespace {

// Code page 1252 differs from Latin-1 only in 0x80-0x9F: these are the characters it puts
// there, by code from 0x80; 0 marks the five codes that hold no character.
constexpr std::array<char32_t, 32> kWindowsRange = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

struct DecodedCharacter {
  char32_t code;
  std::size_t length;
};

// One character of UTF-8 at the start of `text`, or nothing when the bytes there are not
// well-formed UTF-8 (overlong forms, surrogates and codes above U+10FFFF included).
std::optional<DecodedCharacter> decodeUtf8(std::string_view text) {
  const auto lead = static_cast<std::uint8_t>(text[0]);
  if (lead < 0x80) {
    return DecodedCharacter{lead, 1};
  }
  std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || length > text.size() || lead > 0xF4) {
    return std::nullopt;
  }
  char32_t code = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<std::uint8_t>(text[i]);
    if ((next & 0xC0) != 0x80) {
      return std::nullopt;
    }
    code = (code << 6) | (next & 0x3F);
  }
  constexpr std::array<char32_t, 5> kSmallestOfLength = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kSmallestOfLength[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    return std::nullopt;
  }
  return DecodedCharacter{code, length};
}

std::optional<char> winAnsiByte(char32_t code) {
  if ((code >= 0x20 && code <= 0x7E) || (code >= 0xA0 && code <= 0xFF)) {
    return static_cast<char>(code);
  }
  const auto* found = std::find(kWindowsRange.begin(), kWindowsRange.end(), code);
  if (code == 0 || found == kWindowsRange.end()) {
    return std::nullopt;
  }
  return static_cast<char>(0x80 + (found - kWindowsRange.begin()));
}

std::string hexCode(std::uint32_t code) {
  std::array<char, 8> digits{};
  const auto end = std::to_chars(digits.begin(), digits.end(), code, 16).ptr;
  return "0x" + std::string(digits.begin(), end);
}

}  // namespace

std::string encodeWinAnsi(std::string_view utf8) {
  std::string encoded;
  encoded.reserve(utf8.size());
  while (!utf8.empty()) {
    const auto character = decodeUtf8(utf8);
    if (!character) {
      throw EngineError("WinAnsi cannot encode the byte " +
                        hexCode(static_cast<std::uint8_t>(utf8[0])) + ", which is not UTF-8");
    }
    const auto byte = winAnsiByte(character->code);
    if (!byte) {
      throw EngineError("WinAnsi cannot encode \"" +
                        std::string(utf8.substr(0, character->length)) + "\" (" +
                        hexCode(character->code) + ")");
    }
    encoded.push_back(*byte);
    utf8.remove_prefix(character->length);
  }
  return encoded;
}

}  // namespace plicora
