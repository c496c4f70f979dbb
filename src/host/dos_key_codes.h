// The codes of the DOS keyboard buffer that the hosts queue and the program
// reads: the byte of a plain key, or the scan code that follows the 0 of an
// extended key.
#pragma once

#include <cstdint>

namespace vexilo {

namespace DosCode {
inline constexpr uint8_t Extended = 0;  // the next code is a scan code
inline constexpr uint8_t Backspace = 8;
inline constexpr uint8_t Tab = 9;
inline constexpr uint8_t Enter = 13;
inline constexpr uint8_t CtrlY = 25;  // Ctrl+Shift+Z too
inline constexpr uint8_t CtrlZ = 26;
inline constexpr uint8_t Escape = 27;
}  // namespace DosCode

namespace ScanCode {
inline constexpr uint8_t F1 = 59;  // F2..F10 follow: 60..68
inline constexpr uint8_t F10 = 68;
// Fn, n = 1..10.
constexpr uint8_t function(int n) { return static_cast<uint8_t>(F1 + n - 1); }
static_assert(function(10) == F10);
inline constexpr uint8_t Home = 71;
inline constexpr uint8_t Up = 72;
inline constexpr uint8_t PageUp = 73;
inline constexpr uint8_t Left = 75;
inline constexpr uint8_t Right = 77;
inline constexpr uint8_t End = 79;
inline constexpr uint8_t Down = 80;
inline constexpr uint8_t PageDown = 81;
inline constexpr uint8_t Insert = 82;
inline constexpr uint8_t Delete = 83;
}  // namespace ScanCode

}  // namespace vexilo
