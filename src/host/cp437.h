// Text from the host's keyboard (UTF-8) to the program's code page 437.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vexilo {

// The code page 437 byte of a Unicode character, or -1 when it has none.
// Only printable characters map: 32..126 and the upper half 128..255.
int cp437FromUnicode(char32_t c);
// The Unicode character of a printable code page 437 byte, or 0 for a
// control code (0..31, 127).
char32_t cp437ToUnicode(uint8_t code);

// Each decodable character that has a code, in order; invalid UTF-8 bytes
// and characters without a code are dropped.
std::string utf8ToCp437(std::string_view utf8);

}  // namespace vexilo
