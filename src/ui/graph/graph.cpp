// Graphics mode, palette, registration, error codes and the content version
// the host uses to tell a waiting program from a drawing one.
#include "ui/graph/graph.h"

#include <charconv>
#include <cstring>

#include "ui/fonts/stroke_font.h"
#include "ui/graph/graph_state.h"
#include "ui/host_link.h"
#include "ui/palette.h"

namespace vexilo {

namespace graph_state {

// Indexed as [y][x], one byte per pixel holding a colour number.
uint8_t screen[ScreenHeight][ScreenWidth];
std::array<Rgb6, 16> registers = DefaultPalette;
int64_t originX = 0, originY = 0;
Rect viewRect = ScreenRect;
Rect clipRect = ScreenRect;
uint8_t currentColour = White;
FillPattern fillPattern = solidPattern;
uint8_t fillColour = White;
// A single slot: a later failure overwrites an earlier one, and a successful registration leaves
// it alone.
int result = grOk;
// Starts set so that the first contentVersion call does its comparison.
bool dirty = true;

// Touches neither pixels nor the text style, so InitGraph and graph::reset clear the screen, call
// fonts::resetTextStyle and set dirty themselves.
void resetDrawingState() {
    currentColour = White;
    originX = originY = 0;
    viewRect = clipRect = ScreenRect;
    fillPattern = solidPattern;
    fillColour = White;
}

}  // namespace graph_state

using namespace graph_state;

namespace {

// What the host was last told about: the content behind `version`.
uint8_t shownScreen[ScreenHeight][ScreenWidth];
std::array<Rgb6, 16> shownRegisters = {};
uint64_t version = 1;

// Injected registration failures, by position 1..9 (0 unused); 0 = none.
constexpr int DriverCount = 5;
constexpr int FontCount = 4;
// Drivers take positions 1..5 and fonts 6..9, hence the extra element for the unused 0.
int registrationFaults[DriverCount + FontCount + 1] = {};

// Pairs each openDisplay with at most one closeDisplay: a repeated InitGraph does not open again,
// and CloseGraph without an open display does nothing.
bool displayOpen = false;

void loadDefaultPalette() { registers = DefaultPalette; }

// A registration either succeeds with its number or fails with the fault's code.
int registration(int order, int number) {
    int code = registrationFaults[order];
    if (code == 0) return number;
    // An injected 4 becomes -4, so callers can tell it from a font or driver number.
    if (code > 0) code = -code;  // a failure must read as one
    result = code;
    return code;
}

}  // namespace

int RegisterBGIdriver(BgiDriver driver) {
    static constexpr int Numbers[DriverCount] = {1, VGA, 7, 8, 10};
    const int index = static_cast<int>(driver);
    if (index < 0 || index >= DriverCount) {
        result = grInvalidDriver;
        return grInvalidDriver;
    }
    // The one driver the screens draw with needs a display to show on.
    if (driver == BgiDriver::EGAVGA && hostAttached() && !host().displayAvailable()) {
        result = grNotDetected;
        return grNotDetected;
    }
    return registration(index + 1, Numbers[index]);
}

int RegisterBGIfont(BgiFont font) {
    static constexpr int Numbers[FontCount] = {GothicFont, SansSerifFont, SmallFont, TriplexFont};
    const int index = static_cast<int>(font);
    if (index < 0 || index >= FontCount) {
        result = grInvalidFontNum;
        return grInvalidFontNum;
    }
    // Fonts come after the drivers: Small has index 2, so it checks position 5 + 2 + 1 = 8 and
    // returns 2.
    return registration(DriverCount + index + 1, Numbers[index]);
}

int GraphResult() {
    // Copied before the reset, so a second call in a row gives grOk.
    const int code = result;
    result = grOk;
    return code;
}

std::string_view GraphErrorMsg(int code) {
    switch (code) {
        case grOk: return "No error";
        case grNoInitGraph: return "(BGI) graphics not installed (use InitGraph)";
        case grNotDetected: return "Graphics hardware not detected";
        case grFileNotFound: return "Device driver file not found";
        case grInvalidDriver: return "Invalid device driver file";
        case grNoLoadMem: return "Not enough memory to load driver";
        case grNoScanMem: return "Out of memory in scan fill";
        case grNoFloodMem: return "Out of memory in flood fill";
        case grFontNotFound: return "Font file not found";
        case grNoFontMem: return "Not enough memory to load font";
        case grInvalidMode: return "Invalid graphics mode for selected driver";
        case grError: return "Graphics error";
        case grIOerror: return "Graphics I/O error";
        case grInvalidFont: return "Invalid font file";
        case grInvalidFontNum: return "Invalid font number";
        case grInvalidDeviceNum: return "Invalid device number";
        case grInvalidVersion: return "Invalid version number";
        default: break;
    }
    // Valid until the next call, like the library's other static texts.
    static char text[32];
    constexpr std::string_view Start = "Graphics error (";
    char* at = std::copy(Start.begin(), Start.end(), text);
    at = std::to_chars(at, text + sizeof text - 1, code).ptr;
    *at++ = ')';
    return std::string_view(text, static_cast<size_t>(at - text));
}

// Detect replaces both arguments, whatever mode held. On failure the code goes into driver as well
// as result, and the screen, palette and drawing state stay as they were.
void InitGraph(int& driver, int& mode, std::string_view /*driverPath: drivers are built in*/) {
    if (driver == Detect) {
        driver = VGA;
        mode = VGAHi;
    }
    if (driver != VGA) {
        driver = grInvalidDriver;
        result = grInvalidDriver;
        return;
    }
    if (mode != VGAHi) {
        driver = grInvalidMode;
        result = grInvalidMode;
        return;
    }
    // Setting the mode blanks the screen and reloads the palette.
    std::memset(screen, 0, sizeof screen);
    loadDefaultPalette();
    resetDrawingState();
    fonts::resetTextStyle();
    result = grOk;
    dirty = true;
    // Without a host, drawing still works in memory; a later InitGraph with one attached opens the
    // display.
    if (hostAttached() && !displayOpen) {
        host().openDisplay();
        displayOpen = true;
    }
}

// Pixels, palette and drawing state survive. The flag is cleared even if the host has gone, so the
// next InitGraph can open a display on a new one.
void CloseGraph() {
    if (displayOpen && hostAttached()) host().closeDisplay();
    displayOpen = false;
}

int GetMaxX() { return ScreenWidth - 1; }
int GetMaxY() { return ScreenHeight - 1; }

void SetRGBPalette(int colour, int r, int g, int b) {
    if (colour < 0 || colour > 15) return;
    // Keeps the low six bits, so 63 stays 63 but 64 wraps to 0.
    registers[colour] = {static_cast<uint8_t>(r & 63), static_cast<uint8_t>(g & 63),
                         static_cast<uint8_t>(b & 63)};
    dirty = true;
}

namespace graph {

// Points at the live framebuffer, row by row: pixel (x, y) is at y * ScreenWidth + x.
const uint8_t* pixels() { return &screen[0][0]; }

// Ignores the viewport's origin and clipping, unlike GetPixel.
uint8_t pixelAt(int x, int y) {
    if (!ScreenRect.contains(x, y)) return 0;
    return screen[y][x];
}

const Rgb6* palette() { return registers.data(); }

// Costs a full compare only after something set dirty. A pixel drawn and then restored between two
// calls leaves the number unchanged.
uint64_t contentVersion() {
    if (dirty) {
        dirty = false;
        if (std::memcmp(screen, shownScreen, sizeof screen) != 0 ||
            std::memcmp(registers.data(), shownRegisters.data(), sizeof registers) != 0) {
            // The copy must follow each change, or the next compare would run against content
            // older than this version.
            std::memcpy(shownScreen, screen, sizeof screen);
            shownRegisters = registers;
            ++version;
        }
    }
    return version;
}

// Copies no pixels: the frame refers to the live screen and registers, so later drawing shows
// through it while its version stays the same.
Frame frame(bool cursorVisible) {
    const uint64_t v = contentVersion();
    return Frame{pixels(), palette(), cursorVisible, v};
}

void reset() {
    // The version keeps counting so that a host never sees an old number again.
    std::memset(screen, 0, sizeof screen);
    loadDefaultPalette();
    resetDrawingState();
    shuffledBlocks = true;
    fonts::resetTextStyle();
    result = grOk;
    std::memset(registrationFaults, 0, sizeof registrationFaults);
    CloseGraph();
    dirty = true;
}

DrawingState drawingState() {
    DrawingState s{currentColour, originX, originY, viewRect, clipRect, {}};
    GetTextSettings(s.text);
    return s;
}

void restoreDrawingState(const DrawingState& s) {
    currentColour = static_cast<uint8_t>(s.colour);
    originX = s.originX;
    originY = s.originY;
    viewRect = s.view;
    clipRect = s.clip;
    TextSettingsType now;
    GetTextSettings(now);
    // A style set again is worked out again; the same one need not be.
    if (!(now == s.text)) SetTextStyle(s.text.font, s.text.direction, s.text.charsize);
}

void injectRegistrationFault(int order, int code) {
    if (order == 0) {
        std::memset(registrationFaults, 0, sizeof registrationFaults);
        return;
    }
    // Positions outside 1..9 are ignored, which keeps the write inside the array.
    if (order < 1 || order > DriverCount + FontCount) return;
    registrationFaults[order] = code;
}

}  // namespace graph
}  // namespace vexilo
