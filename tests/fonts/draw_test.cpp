// Text drawing at exact coordinates: the Small glyphs against their pixel
// design, the Gothic title's box, colour, viewport clipping, pen movement
// and wild positions.
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "text_test_support.h"
#include "support/lit_pixels.h"

namespace vexilo::test {
namespace {

using DrawTest = TextTest;

// The checked-in pixel design of the Small font: code (or -1 for the box
// of other bytes) to its lit pixels, relative to the top-left corner.
std::map<int, Points> smallDesign() {
    std::ifstream in(VEXILO_SOURCE_DIR "/tools/fonts/small_glyphs.txt");
    std::map<int, Points> design;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string word;
        int code = 0;
        words >> word;
        if (word == "char") words >> code;
        else if (word == "missing") code = -1;
        else continue;
        Points& points = design[code];
        for (int row = 0; row < 8 && std::getline(in, line); ++row)
            for (int col = 0; col < int(line.size()); ++col)
                if (line[col] == '#') points.insert({col, row});
    }
    return design;
}

TEST_F(DrawTest, SmallCapitalLLightsItsStrokesOnly) {
    SetTextStyle(SmallFont, HorizDir, 4);
    OutTextXY(100, 50, "L");
    Points want;
    for (int y = 50; y <= 55; ++y) want.insert({100, y});
    for (int x = 100; x <= 103; ++x) want.insert({x, 55});
    EXPECT_EQ(litPixels(), want);
}

// Every glyph at size 4 lights exactly its designed pixels, inside its
// cell: rows 0..7 below y, and left of its advance's spacing column.
TEST_F(DrawTest, EverySmallGlyphMatchesItsPixelDesign) {
    const std::map<int, Points> design = smallDesign();
    ASSERT_EQ(design.size(), 97u) << "codes 32..127 and the box";
    SetTextStyle(SmallFont, HorizDir, 4);
    for (const auto& [code, points] : design) {
        const char ch = static_cast<char>(code < 0 ? 200 : code);
        const std::string_view text(&ch, 1);
        clearScreen();
        OutTextXY(200, 100, text);
        Points want;
        for (const auto& [x, y] : points) {
            EXPECT_LE(x, TextWidth(text) - 2) << "code " << code << " in its spacing column";
            want.insert({200 + x, 100 + y});
        }
        EXPECT_EQ(litPixels(), want) << "code " << code;
        if (code != 32) {
            EXPECT_FALSE(points.empty()) << "code " << code << " has no pixels";
        }
    }
}

TEST_F(DrawTest, GothicTitleFitsItsBoxInTheMenuBar) {
    SetViewPort(0, 421, GetMaxX(), GetMaxY(), true);
    SetTextStyle(GothicFont, HorizDir, 2);
    SetColor(Red);
    OutTextXY(548, 0, "Vexilo");
    const Ink ink = inkOnScreen();
    ASSERT_FALSE(ink.empty());
    EXPECT_EQ(ink.y1, 421) << "top of the capitals at y";
    EXPECT_GE(ink.y2 - ink.y1 + 1, 20);
    EXPECT_LE(ink.y2 - ink.y1 + 1, 24);
    EXPECT_GE(ink.x1, 548);
    EXPECT_LT(ink.x2, GetMaxX()) << "the word must not reach the screen edge";
    EXPECT_LE(ink.x2, 548 + TextWidth("Vexilo") - 1);
    EXPECT_GE(ink.x2 - ink.x1 + 1, 70);
    EXPECT_LE(ink.x2 - ink.x1 + 1, 85);
    EXPECT_LT(ink.y2, 421 + 25) << "clear of the version line below";
}

TEST_F(DrawTest, TextTakesTheCurrentColour) {
    for (int colour : {int(LightRed), int(Blue), int(White)}) {
        clearScreen();
        SetColor(colour);
        SetTextStyle(SmallFont, HorizDir, 4);
        OutTextXY(10, 10, "Colour test 123");
        SetTextStyle(GothicFont, HorizDir, 2);
        OutTextXY(10, 30, "Vexilo");
        EXPECT_EQ(GetColor(), colour);
        int lit = 0;
        for (int y = 0; y < ScreenHeight; ++y)
            for (int x = 0; x < ScreenWidth; ++x) {
                const int p = graph::pixelAt(x, y);
                if (p == 0) continue;
                ++lit;
                ASSERT_EQ(p, colour) << "(" << x << ", " << y << ")";
            }
        EXPECT_GT(lit, 100);
    }
}

struct ClipCase {
    int font, size;
    int vx1, vy1, vx2, vy2;  // viewport
};

constexpr ClipCase ClipCases[] = {
    {SmallFont, 4, 112, 53, 140, 56},  // cuts every glyph at top, bottom and both ends
    {SmallFont, 5, 100, 40, 300, 52},
    {GothicFont, 2, 130, 60, 170, 70},
    {GothicFont, 4, 90, 30, 639, 479},
};

// In a viewport, text lands relative to its corner and shows exactly the
// part of the unclipped text that lies inside it.
TEST_F(DrawTest, ViewportOffsetsAndClipsText) {
    for (const ClipCase& c : ClipCases) {
        SetTextStyle(c.font, HorizDir, c.size);
        clearScreen();
        OutTextXY(100, 50, "Clipped Text");
        const std::vector<uint8_t> whole = screenCopy();
        clearScreen();
        SetViewPort(c.vx1, c.vy1, c.vx2, c.vy2, true);
        OutTextXY(100 - c.vx1, 50 - c.vy1, "Clipped Text");
        int inside = 0;
        for (int y = 0; y < ScreenHeight; ++y)
            for (int x = 0; x < ScreenWidth; ++x) {
                const bool in = x >= c.vx1 && x <= c.vx2 && y >= c.vy1 && y <= c.vy2;
                const uint8_t want = in ? whole[size_t(y) * ScreenWidth + x] : 0;
                inside += in && want != 0;
                ASSERT_EQ(graph::pixelAt(x, y), want) << "font " << c.font << " (" << x << ", " << y << ")";
            }
        EXPECT_GT(inside, 0) << "font " << c.font;
    }
}

// A viewport may begin off the screen: its text still lands at the corner
// plus the position given, however far that is from the visible part.
TEST_F(DrawTest, TextInAViewportWhoseCornerIsOffTheScreen) {
    const struct {
        int vx1, vy1, x, y;
    } cases[] = {
        {-1000, 0, 1100, 50},
        {0, -2000, 100, 2050},
        {-5000, -5000, 5010, 5020},
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX},  // lands at (-1, -1)
    };
    for (int font : {SmallFont, GothicFont}) {
        SetTextStyle(font, HorizDir, 4);
        for (const auto& c : cases) {
            const int64_t ax = int64_t{c.vx1} + c.x, ay = int64_t{c.vy1} + c.y;
            clearScreen();
            OutTextXY(int(ax), int(ay), "Clipped Text");
            const std::vector<uint8_t> reference = screenCopy();
            ASSERT_FALSE(inkOnScreen().empty());
            clearScreen();
            SetViewPort(c.vx1, c.vy1, GetMaxX(), GetMaxY(), true);
            OutTextXY(c.x, c.y, "Clipped Text");
            EXPECT_TRUE(screenCopy() == reference) << "font " << font << " viewport corner " << c.vx1 << ", " << c.vy1;
        }
    }
}

// OutTextXY moves the pen by exactly TextWidth: drawing a text in two parts
// gives the same picture as drawing it whole, in every font and size.
TEST_F(DrawTest, PenMovesByTextWidth) {
    const std::string_view head = "i!m|W'l", tail = "Tf1.x";
    const std::string whole = std::string(head) + std::string(tail);
    for (int font : {DefaultFont, SmallFont, GothicFont}) {
        for (int size = 1; size <= 10; ++size) {
            SetTextStyle(font, HorizDir, size);
            clearScreen();
            OutTextXY(3, 100, whole);
            const std::vector<uint8_t> once = screenCopy();
            clearScreen();
            OutTextXY(3, 100, head);
            OutTextXY(3 + TextWidth(head), 100, tail);
            EXPECT_TRUE(screenCopy() == once) << "font " << font << " size " << size;
            EXPECT_EQ(TextWidth(whole), TextWidth(head) + TextWidth(tail));
        }
    }
}

// Vertical text is drawn horizontally; the style is still accepted.
TEST_F(DrawTest, VerticalDirectionDrawsHorizontally) {
    SetTextStyle(SmallFont, HorizDir, 4);
    OutTextXY(20, 20, "Vertical?");
    const std::vector<uint8_t> horizontal = screenCopy();
    const int width = TextWidth("Vertical?");
    clearScreen();
    SetTextStyle(SmallFont, VertDir, 4);
    OutTextXY(20, 20, "Vertical?");
    EXPECT_TRUE(screenCopy() == horizontal);
    EXPECT_EQ(TextWidth("Vertical?"), width);
}

// Text partly off the left edge shows its visible rest, where the same
// text drawn further right shows it.
TEST_F(DrawTest, TextCutAtTheScreenEdgeKeepsItsVisiblePart) {
    for (int font : {SmallFont, GothicFont}) {
        SetTextStyle(font, HorizDir, 4);
        clearScreen();
        OutTextXY(150, 200, "ABCDEFGHIJ");
        const std::vector<uint8_t> reference = screenCopy();
        clearScreen();
        OutTextXY(-50, 200, "ABCDEFGHIJ");
        for (int y = 0; y < ScreenHeight; ++y)
            for (int x = 0; x < ScreenWidth; ++x) {
                const uint8_t want = x + 200 < ScreenWidth ? reference[size_t(y) * ScreenWidth + x + 200] : 0;
                ASSERT_EQ(graph::pixelAt(x, y), want) << "font " << font << " (" << x << ", " << y << ")";
            }
    }
}

TEST_F(DrawTest, WildPositionsAndLongTextsAreSafe) {
    const std::string longText(255, 'W');
    std::string bytes;
    for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
    struct Spot {
        int x, y;
        bool visible;
    };
    const Spot spots[] = {{INT_MIN, INT_MIN, false}, {INT_MAX, INT_MAX, false}, {INT_MIN, 100, false},
                          {INT_MAX, 100, false},     {100, INT_MIN, false},     {100, INT_MAX, false},
                          {-1000000, 100, false},    {700, 100, false},         {100, 2000, false},
                          {600, 470, true},          {-10, -3, true},          {INT_MIN + 5, 470, false}};
    for (int font : {SmallFont, GothicFont, DefaultFont}) {
        for (int size : {1, 4, 10}) {
            SetTextStyle(font, HorizDir, size);
            for (const Spot& s : spots) {
                clearScreen();
                OutTextXY(s.x, s.y, longText);
                EXPECT_EQ(!inkOnScreen().empty(), s.visible)
                    << "font " << font << " size " << size << " at " << s.x << ", " << s.y;
                clearScreen();
                OutTextXY(s.x, s.y, bytes);  // every byte, boxes included
                if (!s.visible) {
                    EXPECT_TRUE(inkOnScreen().empty());
                }
            }
        }
    }
}

}  // namespace
}  // namespace vexilo::test
