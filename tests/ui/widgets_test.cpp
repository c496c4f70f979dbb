/*
 * Checks the small widgets from the outside: the text made of a number, the keys and time a widget
 * takes from a scripted host, and the pixels a button leaves on the screen. The scripted tests go
 * through attach(), which must come before the widget call, and the teardown undoes it. The
 * drawing tests need graphics mode set up first and then read the screen back pixel by pixel.
 */
#include "ui/widgets.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

#include "host/script_host.h"
#include "ui/colour_map.h"
#include "ui/crt.h"
#include "ui/graph/graph.h"
#include "ui/host_link.h"
#include "ui/input_poll.h"

namespace vexilo {
namespace {

TEST(NumberText, DecimalWithoutPadding) {
    struct Case {
        int32_t n;
        const char* text;
    };
    // INT32_MIN has no positive counterpart in 32 bits, so a conversion that simply negates its
    // argument would fail on the last case.
    const Case cases[] = {{0, "0"},         {30, "30"},           {-7, "-7"},
                          {9, "9"},         {10, "10"},           {-10, "-10"},
                          {32767, "32767"}, {INT32_MAX, "2147483647"}, {INT32_MIN, "-2147483648"}};
    for (const Case& c : cases) EXPECT_EQ(numberText(c.n).view(), c.text) << c.n;
}

class ScriptedWidgetTest : public ::testing::Test {
protected:
    ScriptHost& attach(std::string_view script) {
        // The host lives in the fixture so that it outlasts the attachment: TearDown detaches it
        // before the optional is destroyed.
        host_.emplace(ScriptHost::Text{script});
        attachHost(*host_);
        resetInputPoll();
        return *host_;
    }
    void TearDown() override {
        detachHost();
        resetInputPoll();
    }
    std::optional<ScriptHost> host_;
};

TEST_F(ScriptedWidgetTest, BeepSoundsThenKeepsSilentForSixHundredMsInAll) {
    ScriptHost& h = attach("");
    beep();
    EXPECT_EQ(h.nowMs(), 600u);
    ASSERT_EQ(h.tones().size(), 1u);
    EXPECT_EQ(h.tones()[0], (ToneEntry{0, 500, 200}));
}

TEST_F(ScriptedWidgetTest, WaitKeyTakesAnExtendedKeyWhole) {
    ScriptHost& h = attach("key F1");
    waitKey();
    // An extended key arrives as two codes, a zero and then the key's own. One code left here
    // would be read as a separate key by the next ReadKey.
    EXPECT_EQ(h.input().keyCodesTyped(), 0u);
}

TEST_F(ScriptedWidgetTest, WaitKeyTakesOnlyOnePlainKey) {
    ScriptHost& h = attach("key ab");
    waitKey();
    ASSERT_EQ(h.input().keyCodesTyped(), 1u);
    EXPECT_EQ(ReadKey(), 'b');
}

class DrawButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        graph::reset();
        int driver = VGA, mode = VGAHi;
        InitGraph(driver, mode, "");
    }
};

struct ButtonCase {
    uint8_t slot;
    int edge, face, shadow;
};

// drawButton(1, 1, 40, 30, slot) on a black screen, pixel by pixel.
TEST_F(DrawButtonTest, EdgeFaceAndShadowOfTheFirstMenuButton) {
    const ButtonCase cases[] = {
        {1, White, colourMap[1], DarkGray},
        {8, White, colourMap[8], LightGray},       // slot 8 (brown face): light grey shadow
        {13, White, colourMap[13], DarkGray},      // dark grey face keeps the dark grey shadow
        {15, LightGray, colourMap[15], DarkGray},  // white face: light grey edge
    };
    for (const ButtonCase& c : cases) {
        // Cast to int because a uint8_t would be printed as a character.
        SCOPED_TRACE(int{c.slot});
        graph::reset();
        int driver = VGA, mode = VGAHi;
        InitGraph(driver, mode, "");
        drawButton(1, 1, 40, 30, c.slot);
        for (int y = 0; y <= 31; ++y) {
            for (int x = 0; x <= 41; ++x) {
                int expected;
                // The order of the branches settles the corners, where shadow and edge overlap:
                // (2,29) is shadow but (1,29) still edge, and (40,1) is shadow but (39,1) edge.
                // What remains for the face is x 3..38, y 3..28.
                if (x == 0 || y == 0 || x == 41 || y == 31)
                    expected = Black;  // nothing outside the rectangle
                else if (y == 30 || x == 40 || (y == 29 && x >= 2) || (x == 39 && y >= 2))
                    expected = c.shadow;  // bottom and right, over the edge's corners
                else if (x <= 2 || y <= 2 || x >= 39 || y >= 29)
                    expected = c.edge;
                else
                    expected = c.face;
                ASSERT_EQ(graph::pixelAt(x, y), expected) << x << "," << y;
            }
        }
    }
}

TEST_F(DrawButtonTest, KeepsTheDrawingColour) {
    SetColor(Red);
    drawButton(100, 100, 140, 130, 5);
    EXPECT_EQ(GetColor(), Red);
    SetColor(LightCyan);
    drawButton(200, 100, 240, 130, 15);
    EXPECT_EQ(GetColor(), LightCyan);
}

TEST_F(DrawButtonTest, CoordinatesAreRelativeToTheViewport) {
    SetViewPort(0, 421, GetMaxX(), GetMaxY(), true);
    drawButton(51, 1, 90, 30, 2);
    // The viewport's top is added to each y: 1 + 421 = 422, 14 + 421 = 435, 30 + 421 = 451. The
    // last check looks at the unshifted place, which must stay black.
    EXPECT_EQ(graph::pixelAt(51, 422), White);
    EXPECT_EQ(graph::pixelAt(60, 435), colourMap[2]);
    EXPECT_EQ(graph::pixelAt(90, 451), DarkGray);
    EXPECT_EQ(graph::pixelAt(60, 14), Black);
}

}  // namespace
}  // namespace vexilo
