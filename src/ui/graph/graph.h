// A BGI-style graphics library over one indexed 640x480 framebuffer.
// Coordinates are relative to the current viewport and every primitive clips
// to it, edges included; no argument can write outside the framebuffer.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "host/host.h"
#include "ui/rect.h"

namespace vexilo {

// Drivers and modes.
inline constexpr int Detect = 0;
inline constexpr int VGA = 9;
inline constexpr int VGAHi = 2;

// Result codes of GraphResult.
inline constexpr int grOk = 0;
inline constexpr int grNoInitGraph = -1;
inline constexpr int grNotDetected = -2;
inline constexpr int grFileNotFound = -3;
inline constexpr int grInvalidDriver = -4;
inline constexpr int grNoLoadMem = -5;
inline constexpr int grNoScanMem = -6;
inline constexpr int grNoFloodMem = -7;
inline constexpr int grFontNotFound = -8;
inline constexpr int grNoFontMem = -9;
inline constexpr int grInvalidMode = -10;
inline constexpr int grError = -11;
inline constexpr int grIOerror = -12;
inline constexpr int grInvalidFont = -13;
inline constexpr int grInvalidFontNum = -14;
inline constexpr int grInvalidDeviceNum = -15;
inline constexpr int grInvalidVersion = -18;

// Fonts, directions and justification.
inline constexpr int DefaultFont = 0;
inline constexpr int TriplexFont = 1;
inline constexpr int SmallFont = 2;
inline constexpr int SansSerifFont = 3;
inline constexpr int GothicFont = 4;
inline constexpr int HorizDir = 0;
inline constexpr int VertDir = 1;

// The standard 16 colours.
enum Colour : int {
    Black, Blue, Green, Cyan, Red, Magenta, Brown, LightGray,
    DarkGray, LightBlue, LightGreen, LightCyan, LightRed, LightMagenta, Yellow, White
};

using FillPattern = std::array<uint8_t, 8>;
inline constexpr FillPattern solidPattern = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// The drivers and fonts built into this library; registering one makes it
// available and returns its number, or a negative error code.
enum class BgiDriver { CGA, EGAVGA, Herc, ATT, PC3270 };
enum class BgiFont { Gothic, SansSerif, Small, Triplex };
int RegisterBGIdriver(BgiDriver driver);
int RegisterBGIfont(BgiFont font);

int GraphResult();  // the last error code; reading it resets it to grOk
// The text of a code; for an unknown one it lives until the next call.
std::string_view GraphErrorMsg(int code);

// Graphics mode: opens the host display and resets the state to the start
// state (colour 15, full-screen viewport, solid fill in 15, default font).
void InitGraph(int& driver, int& mode, std::string_view driverPath);
void CloseGraph();

int GetMaxX();
int GetMaxY();

// Corners in either order; the part off the screen is cut away, the origin
// stays at the top-left corner given.
void SetViewPort(int x1, int y1, int x2, int y2, bool clip);
void ClearViewPort();

void SetColor(int colour);
int GetColor();
void PutPixel(int x, int y, int colour);
int GetPixel(int x, int y);
void Line(int x1, int y1, int x2, int y2);
void Rectangle(int x1, int y1, int x2, int y2);

// The pixels of a w x h picture stored column by column, drawn with their
// top-left at (x, y): a byte 0..15 in the colour slots[byte], any larger
// byte leaving the screen as it was. The same as one PutPixel per drawn
// pixel, clipped alike, without the per-pixel cost.
using SlotMap = std::array<uint8_t, 16>;
void PutPixelBlock(int x, int y, int w, int h, const uint8_t* columns, const SlotMap& slots);

void SetFillPattern(const FillPattern& pattern, int colour);
void FloodFill(int x, int y, int border);

void SetRGBPalette(int colour, int r, int g, int b);

void SetTextStyle(int font, int direction, int size);
struct TextSettingsType {
    int font, direction, charsize;
    bool operator==(const TextSettingsType&) const = default;
};
void GetTextSettings(TextSettingsType& settings);
void OutTextXY(int x, int y, std::string_view text);
int TextWidth(std::string_view text);
int TextHeight(std::string_view text);

// What the host and the tests see of the library.
namespace graph {

const uint8_t* pixels();          // ScreenHeight * ScreenWidth colour numbers
uint8_t pixelAt(int x, int y);    // absolute screen coordinates, 0 outside
const Rgb6* palette();            // 16 registers
// A number that changes whenever the framebuffer's or the palette's content
// has changed since it was last asked: primitives set a dirty flag, and the
// flag is confirmed against a copy, so repainting the same pixels is no change.
uint64_t contentVersion();
Frame frame(bool cursorVisible);

// Back to the state before InitGraph: black screen, default palette,
// nothing registered. For tests and for a fresh start.
void reset();

// What one drawing routine hands on to the next: the colour, the viewport
// (its origin, visible part and clip) and the text style, put back exactly.
struct DrawingState {
    int colour;
    int64_t originX, originY;
    Rect view, clip;
    TextSettingsType text;
};
DrawingState drawingState();
void restoreDrawingState(const DrawingState& state);
// Make the registration at position order (1..9: five drivers, then four
// fonts, in the order of the enums) fail with code (made negative) until
// reset. For tests; code 0 clears that position, order 0 clears them all.
void injectRegistrationFault(int order, int code);

}  // namespace graph
}  // namespace vexilo
