// Palette, graphics mode, registration, error texts and the content version.
#include <climits>
#include <string>

#include "graph_test_support.h"
#include "ui/drawing_state.h"
#include "ui/host_link.h"

namespace vexilo::test {
namespace {

using StateTest = GraphTest;

// Lookup inside EXPECT_EQ would not find an operator from this unnamed namespace, so the tests
// write == themselves within EXPECT_TRUE.
bool operator==(const Rgb6& a, const Rgb6& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// Components run from 0 to 63. Register 6 breaks the pattern of the first eight: its green is 21
// where {42, 42, 0} would be regular.
TEST_F(StateTest, DefaultPaletteIsTheStandardSixteen) {
    const Rgb6 want[16] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
                           {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                           {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
    for (int n = 0; n < 16; ++n) EXPECT_TRUE(graph::palette()[n] == want[n]) << "register " << n;
}

// Each component keeps its low six bits: 64 becomes 0, 65 becomes 1, 200 becomes 200 - 192 = 8,
// and -1 becomes 63. The register number is not masked.
TEST_F(StateTest, SetRGBPaletteMasksComponentsAndIgnoresOtherRegisters) {
    const struct {
        int n, r, g, b;
        Rgb6 want;
    } cases[] = {
        {3, 10, 20, 30, {10, 20, 30}},
        {5, 63, 0, 63, {63, 0, 63}},
        {3, 64, 65, 127, {0, 1, 63}},
        {0, -1, 255, 200, {63, 63, 8}},
        {15, INT_MIN, INT_MAX, 0, {0, 63, 0}},
    };
    for (const auto& c : cases) {
        SetRGBPalette(c.n, c.r, c.g, c.b);
        EXPECT_TRUE(graph::palette()[c.n] == c.want) << "SetRGBPalette(" << c.n << ", " << c.r << ", " << c.g << ", " << c.b << ")";
    }
    // A copy, not a pointer, so that a stray write to the palette cannot change the expected
    // values as well.
    const std::vector<Rgb6> saved(graph::palette(), graph::palette() + 16);
    // 16 and 255 would reach registers 0 and 15 if the number were masked like a colour.
    for (const int n : {-1, 16, 255, INT_MIN, INT_MAX}) SetRGBPalette(n, 1, 2, 3);
    for (int n = 0; n < 16; ++n) EXPECT_TRUE(graph::palette()[n] == saved[size_t(n)]) << "register " << n;
}

TEST_F(StateTest, InitGraphRestoresTheStartState) {
    SetColor(Red);
    SetViewPort(10, 10, 20, 20, true);
    // An all-zero pattern sets no pixel in the fill colour, so the white fill at the end shows
    // that pattern and colour were both restored.
    SetFillPattern({0, 0, 0, 0, 0, 0, 0, 0}, Blue);
    SetRGBPalette(3, 1, 2, 3);
    // Lands at absolute (10, 10) through the viewport just set, the spot checked after the mode
    // change.
    PutPixel(0, 0, Yellow);
    // InitGraph takes both variables by reference and replaces Detect and the mode with what it
    // chose.
    int driver = Detect, mode = 0;
    InitGraph(driver, mode, "");
    EXPECT_EQ(driver, VGA);
    EXPECT_EQ(mode, VGAHi);
    EXPECT_EQ(GraphResult(), grOk);
    EXPECT_EQ(GetColor(), White);
    EXPECT_EQ(graph::pixelAt(10, 10), 0);  // the mode change blanked the screen
    EXPECT_TRUE(graph::palette()[3] == (Rgb6{0, 42, 42}));
    // No pixel is red, so the fill meets no border and reaches every pixel.
    FloodFill(0, 0, Red);  // full-screen viewport, solid fill in white
    EXPECT_EQ(countColour(White), ScreenWidth * ScreenHeight);
}

TEST_F(StateTest, InitGraphRestoresTheStartTextStyle) {
    const int startHeight = TextHeight("A");
    SetTextStyle(GothicFont, HorizDir, 10);
    // If the style did not alter the height, the last check would pass even without a restore, so
    // the test stops here.
    ASSERT_NE(TextHeight("A"), startHeight);
    int driver = VGA, mode = VGAHi;
    InitGraph(driver, mode, "");
    EXPECT_EQ(TextHeight("A"), startHeight);
}

TEST_F(StateTest, InitGraphRefusesOtherDriversAndModes) {
    // The driver is checked before the mode: {1, 0} reports the driver, although mode 0 is refused
    // for VGA as well.
    const struct {
        int driver, mode, code;
    } cases[] = {{1, 0, grInvalidDriver}, {VGA, 0, grInvalidMode}, {VGA, 3, grInvalidMode}, {-5, 2, grInvalidDriver}};
    for (const auto& c : cases) {
        int driver = c.driver, mode = c.mode;
        InitGraph(driver, mode, "");
        EXPECT_EQ(GraphResult(), c.code) << "driver " << c.driver << " mode " << c.mode;
        EXPECT_EQ(GraphResult(), grOk);  // reading reset it
    }
}

// Counts openings and closings of the display; the other calls do nothing, and its clock stands at
// 0.
struct FakeHost : Host {
    int opened = 0, closed = 0;
    bool pointerAvailable() override { return true; }
    void openDisplay() override { ++opened; }
    void closeDisplay() override { ++closed; }
    void pump() override {}
    void wait(const Frame&, int) override {}
    void delay(const Frame&, int) override {}
    uint64_t nowMs() override { return 0; }
    void warpPointer(uint16_t, uint16_t) override {}
    void tone(unsigned) override {}
    void silence() override {}
};

TEST_F(StateTest, GraphicsModeOpensAndClosesTheHostDisplay) {
    // The fixture has already entered graphics mode. Leaving it before the fake is attached makes
    // both counts start from a closed display.
    graph::reset();
    FakeHost fake;
    attachHost(fake);
    int driver = VGA, mode = VGAHi;
    InitGraph(driver, mode, "");
    EXPECT_EQ(fake.opened, 1);
    EXPECT_EQ(fake.closed, 0);
    CloseGraph();
    EXPECT_EQ(fake.closed, 1);
    CloseGraph();  // already closed
    EXPECT_EQ(fake.closed, 1);
    InitGraph(driver, mode, "");
    InitGraph(driver, mode, "");  // already open
    EXPECT_EQ(fake.opened, 2);
    graph::reset();  // leaves graphics mode too
    EXPECT_EQ(fake.closed, 2);
    // The fake is a local object and TearDown calls graph::reset after it is gone, so it must be
    // detached here. The checks above are EXPECTs, which do not return early and skip this.
    detachHost();
}

// Needs no graphics mode, hence no fixture. A code without a text of its own gets the general text
// with its number, INT_MIN and INT_MAX included.
TEST(GraphErrorMsg, TextOfEveryCode) {
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {grOk, "No error"},
        {grNoInitGraph, "(BGI) graphics not installed (use InitGraph)"},
        {grNotDetected, "Graphics hardware not detected"},
        {grFileNotFound, "Device driver file not found"},
        {grInvalidDriver, "Invalid device driver file"},
        {grNoLoadMem, "Not enough memory to load driver"},
        {grNoScanMem, "Out of memory in scan fill"},
        {grNoFloodMem, "Out of memory in flood fill"},
        {grFontNotFound, "Font file not found"},
        {grNoFontMem, "Not enough memory to load font"},
        {grInvalidMode, "Invalid graphics mode for selected driver"},
        {grError, "Graphics error"},
        {grIOerror, "Graphics I/O error"},
        {grInvalidFont, "Invalid font file"},
        {grInvalidFontNum, "Invalid font number"},
        {grInvalidDeviceNum, "Invalid device number"},
        {grInvalidVersion, "Invalid version number"},
        {-16, "Graphics error (-16)"},
        {-17, "Graphics error (-17)"},
        {1, "Graphics error (1)"},
        {INT_MIN, "Graphics error (-2147483648)"},
        {INT_MAX, "Graphics error (2147483647)"},
    };
    // The std::string makes the comparison go by characters and not by address.
    for (const auto& c : cases) EXPECT_EQ(std::string(GraphErrorMsg(c.code)), c.text) << "code " << c.code;
}

// Registers everything in the start-up order; returns the results.
std::vector<int> registerAll() {
    // The order matters to the fault tests: drivers are numbers 1 to 5 and fonts 6 to 9, so Small
    // is 8. A result below 0 means failure.
    std::vector<int> results;
    for (const BgiDriver d : {BgiDriver::CGA, BgiDriver::EGAVGA, BgiDriver::Herc, BgiDriver::ATT, BgiDriver::PC3270})
        results.push_back(RegisterBGIdriver(d));
    for (const BgiFont f : {BgiFont::Gothic, BgiFont::SansSerif, BgiFont::Small, BgiFont::Triplex})
        results.push_back(RegisterBGIfont(f));
    return results;
}

TEST_F(StateTest, RegistrationSucceedsWithoutFaults) {
    for (const int r : registerAll()) EXPECT_GE(r, 0);
    EXPECT_EQ(GraphResult(), grOk);
}

TEST_F(StateTest, InjectedFaultFailsExactlyThatRegistration) {
    for (int order = 1; order <= 9; ++order) {
        SCOPED_TRACE(testing::Message() << "fault at " << order);
        // Removes the previous round's fault, so that just one is in force.
        graph::reset();
        const int code = order <= 5 ? grInvalidDriver : grFontNotFound;
        graph::injectRegistrationFault(order, code);
        const std::vector<int> results = registerAll();
        for (int i = 1; i <= 9; ++i) {
            if (i == order) {
                EXPECT_EQ(results[size_t(i - 1)], code);
            } else {
                EXPECT_GE(results[size_t(i - 1)], 0) << "registration " << i;
            }
        }
        // The error outlasts the successful registrations that follow the failed one, until
        // GraphResult reads and clears it.
        EXPECT_EQ(GraphResult(), code);
        EXPECT_EQ(GraphResult(), grOk);
    }
}

TEST_F(StateTest, FaultsAreClearedByZeroAndByReset) {
    // The number belongs to the driver or font, not to the count of calls: EGAVGA is number 2 and
    // fails here although it is the first one registered.
    graph::injectRegistrationFault(2, grFileNotFound);
    EXPECT_EQ(RegisterBGIdriver(BgiDriver::EGAVGA), grFileNotFound);
    graph::injectRegistrationFault(0, 0);
    EXPECT_GE(RegisterBGIdriver(BgiDriver::EGAVGA), 0);

    graph::injectRegistrationFault(8, grNoFontMem);
    // A code of 0 lifts the fault as well, even with a valid number.
    graph::injectRegistrationFault(8, 0);
    EXPECT_GE(RegisterBGIfont(BgiFont::Small), 0);

    graph::injectRegistrationFault(7, grInvalidFont);
    graph::reset();
    EXPECT_GE(RegisterBGIfont(BgiFont::SansSerif), 0);
    EXPECT_EQ(GraphResult(), grOk);
}

// Callers tell failure by a negative result, so the code 8 is turned into -8, both in the return
// value and in GraphResult.
TEST_F(StateTest, AFaultWithAPositiveCodeStillFails) {
    graph::injectRegistrationFault(9, 8);
    EXPECT_EQ(RegisterBGIfont(BgiFont::Triplex), -8);
    EXPECT_EQ(GraphResult(), -8);
}

// The version is compared only at the moments it is asked for. What was drawn and undone between
// two questions leaves it unchanged, so the order of drawing and asking matters in this test.
TEST_F(StateTest, ContentVersionFollowsContentNotWrites) {
    const uint64_t start = graph::contentVersion();
    EXPECT_EQ(graph::contentVersion(), start);  // nothing drawn

    SetColor(White);
    Rectangle(10, 10, 20, 20);
    const uint64_t drawn = graph::contentVersion();
    EXPECT_NE(drawn, start);

    Rectangle(10, 10, 20, 20);  // the same pixels again
    // Black differs from the start fill, which would have turned the inside white and changed the
    // content.
    SetFillPattern(solidPattern, Black);
    FloodFill(15, 15, White);   // inside was black already
    ClearViewPort();
    Rectangle(10, 10, 20, 20);  // cleared and redrawn before anyone asked
    EXPECT_EQ(graph::contentVersion(), drawn);

    PutPixel(15, 15, Red);
    const uint64_t changed = graph::contentVersion();
    EXPECT_NE(changed, drawn);

    // Register 3 starts as {0, 42, 42}, so this write changes nothing. The palette counts as
    // content just as the pixels do, as the next write shows.
    SetRGBPalette(3, 0, 42, 42);  // the value it has
    EXPECT_EQ(graph::contentVersion(), changed);
    SetRGBPalette(3, 0, 0, 63);
    EXPECT_NE(graph::contentVersion(), changed);
}

// Whoever remembers an old number would otherwise take the blank screen after a reset for the
// picture already seen.
TEST_F(StateTest, VersionNeverRepeatsAcrossReset) {
    PutPixel(1, 1, Red);
    const uint64_t before = graph::contentVersion();
    graph::reset();
    EXPECT_NE(graph::contentVersion(), before);
}

TEST_F(StateTest, FrameShowsTheFramebufferPaletteAndCursor) {
    PutPixel(5, 7, Cyan);
    const Frame shown = graph::frame(true);
    // The frame points at the live framebuffer and palette and is no copy, so it is an address
    // that is compared. Pixel (5, 7) is at index 7 * 640 + 5 = 4485.
    EXPECT_EQ(shown.pixels, graph::pixels());
    EXPECT_EQ(shown.pixels[7 * ScreenWidth + 5], Cyan);
    EXPECT_EQ(shown.palette, graph::palette());
    EXPECT_TRUE(shown.cursorVisible);
    EXPECT_EQ(shown.version, graph::contentVersion());
    EXPECT_FALSE(graph::frame(false).cursorVisible);
}

TEST_F(StateTest, ResetBlanksTheScreenAndRestoresThePalette) {
    PutPixel(100, 100, Red);
    SetRGBPalette(5, 1, 1, 1);
    SetColor(Blue);
    // No InitGraph follows: reset alone must give the blank screen, the start palette and the
    // white drawing colour.
    graph::reset();
    EXPECT_EQ(countColour(0), ScreenWidth * ScreenHeight);
    EXPECT_TRUE(graph::palette()[5] == (Rgb6{42, 0, 42}));
    EXPECT_EQ(GetColor(), White);
}

// What a scope with a KeepDrawingState changes of the colour, the viewport
// (origin, visible part, clip) and the text style is gone after it: the
// same drawing then gives the same pixels as if the scope had not been.
TEST_F(StateTest, KeepDrawingStatePutsBackColourViewportAndTextStyle) {
    auto setOddState = [] {
        SetColor(LightCyan);
        SetViewPort(-20, 400, 100, 470, false);  // partly off the screen, no clip
        SetTextStyle(GothicFont, HorizDir, 3);
    };
    // Run once without and once with the scope. The line depends on origin, clip and colour, the
    // text also on the text style, so a setting that was not put back shows up in the pixels.
    auto probe = [] {
        ClearViewPort();
        Line(-30, 10, 150, 60);  // beyond the viewport: no clip, so drawn
        OutTextXY(25, 5, "Keep");
        PutPixel(-10, 75, GetColor() ^ 1);
    };
    setOddState();
    probe();
    const Picture unchanged = snapshot();
    // The second run must start from the same black screen and start state as the first.
    graph::reset();
    int driver = VGA, mode = VGAHi;
    InitGraph(driver, mode, "");
    setOddState();
    {
        // Restores when the inner block ends, so the probe after the brace already runs with the
        // old settings.
        KeepDrawingState keep;
        SetColor(Red);
        SetViewPort(300, 10, 310, 20, true);
        SetTextStyle(SmallFont, HorizDir, 4);
        OutTextXY(0, 0, "scratch");
        // Only settings are put back, not pixels. The scratch text was clipped to this small
        // viewport, so clearing it leaves no trace in the snapshot.
        ClearViewPort();
    }
    probe();
    EXPECT_EQ(snapshot(), unchanged);
    EXPECT_EQ(GetColor(), LightCyan);
}

}  // namespace
}  // namespace vexilo::test
