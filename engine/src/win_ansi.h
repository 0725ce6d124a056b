// WinAnsiEncoding: the single-byte encoding of the standard PDF fonts' text, which holds the
// printable characters of Windows code page 1252.
#pragma once

#include <string>
#include <string_view>

namespace plicora {

// The WinAnsi bytes of UTF-8 text. A character that WinAnsi cannot hold (control characters,
// tab and line feed included) fails with an error that names the character and its code.
std::string encodeWinAnsi(std::string_view utf8);

}  // namespace plicora
