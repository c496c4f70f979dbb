// Text metrics: the Small advance table and height at size 4, the size
// factors, clamping, and which font number uses which metrics.
#include <string>

#include "text_test_support.h"

namespace vexilo::test {
namespace {

using MetricsTest = TextTest;

// The advances at size 4, written out from the metric table itself.
int smallAdvance(int code) {
    switch (code) {
        case 33: return 3;
        case 39: case 124: return 4;
        case 34: case 40: case 41: case 46: case 49: case 58: case 59: case 62: case 73:
        case 91: case 93: case 102: case 105: case 108: case 116: case 123: return 5;
        default: return 6;
    }
}

TEST_F(MetricsTest, SmallSize4AdvanceOfEveryCodeAndHeight8) {
    SetTextStyle(SmallFont, HorizDir, 4);
    for (int code = 32; code <= 127; ++code) {
        const char ch = static_cast<char>(code);
        EXPECT_EQ(TextWidth(std::string_view(&ch, 1)), smallAdvance(code)) << "code " << code;
        EXPECT_EQ(TextHeight(std::string_view(&ch, 1)), 8) << "code " << code;
    }
    EXPECT_EQ(TextWidth("m"), 6);
    EXPECT_EQ(TextHeight("j"), 8);
    EXPECT_EQ(TextHeight(""), 8);
    EXPECT_EQ(TextWidth(""), 0);
}

TEST_F(MetricsTest, WidthIsTheSumOfAdvances) {
    SetTextStyle(SmallFont, HorizDir, 4);
    std::string all;
    int sum = 0;
    for (int code = 32; code <= 127; ++code) {
        all += static_cast<char>(code);
        sum += smallAdvance(code);
    }
    EXPECT_EQ(TextWidth(all), sum);
    // I 5, c o n space 24, E d 12, i t 10, o r space 18, Commands 48.
    EXPECT_EQ(TextWidth("Icon Editor Commands"), 117);
    EXPECT_EQ(TextWidth("Ver. 1.1"), 6 + 6 + 6 + 5 + 6 + 5 + 5 + 5);
}

// Bytes outside 32..127 (file names can carry them) are boxes of advance 6.
TEST_F(MetricsTest, BytesOutside32To127Advance6) {
    SetTextStyle(SmallFont, HorizDir, 4);
    for (int code : {0, 1, 10, 31, 128, 130, 200, 255}) {
        const char ch = static_cast<char>(code);
        EXPECT_EQ(TextWidth(std::string_view(&ch, 1)), 6) << "code " << code;
    }
    EXPECT_EQ(TextWidth(std::string_view("\x80\xff\0", 3)), 18);
}

struct SizeCase {
    int size;        // as passed to SetTextStyle
    int widthM;      // 'm', advance 6
    int widthBang;   // '!', advance 3
    int height;      // Small height 8
    int gothicHeight;
};

// Factors 3/5, 2/3, 3/4, 1, 4/3, 5/3, 2, 5/2, 3, 4, each advance scaled on
// its own and rounded down; out-of-range sizes clamp to 1 and 10.
constexpr SizeCase SizeCases[] = {
    {1, 3, 1, 4, 23},    {2, 4, 2, 5, 26},    {3, 4, 2, 6, 29},     {4, 6, 3, 8, 39},
    {5, 8, 4, 10, 52},   {6, 10, 5, 13, 65},  {7, 12, 6, 16, 78},   {8, 15, 7, 20, 98},
    {9, 18, 9, 24, 117}, {10, 24, 12, 32, 156}, {0, 3, 1, 4, 23},   {-7, 3, 1, 4, 23},
    {11, 24, 12, 32, 156}, {INT_MAX, 24, 12, 32, 156}, {INT_MIN, 3, 1, 4, 23},
};

TEST_F(MetricsTest, SizesScaleByTheirFactorsAndClamp) {
    for (const SizeCase& c : SizeCases) {
        SetTextStyle(SmallFont, HorizDir, c.size);
        EXPECT_EQ(TextWidth("m"), c.widthM) << "size " << c.size;
        EXPECT_EQ(TextWidth("!"), c.widthBang) << "size " << c.size;
        EXPECT_EQ(TextWidth("m!m"), 2 * c.widthM + c.widthBang) << "size " << c.size;
        EXPECT_EQ(TextHeight("m"), c.height) << "size " << c.size;
        SetTextStyle(GothicFont, HorizDir, c.size);
        EXPECT_EQ(TextHeight("m"), c.gothicHeight) << "size " << c.size;
    }
}

TEST_F(MetricsTest, StyleStaysUntilTheNextSetTextStyle) {
    SetTextStyle(GothicFont, HorizDir, 2);
    const int width = TextWidth("Vexilo");
    OutTextXY(10, 10, "Vexilo");
    SetColor(Red);
    EXPECT_EQ(TextWidth("Vexilo"), width);
    EXPECT_EQ(TextHeight("x"), 26);
    SetTextStyle(SmallFont, HorizDir, 5);
    EXPECT_EQ(TextWidth("Vexilo"), 8 + 8 + 8 + 6 + 6 + 8);
    EXPECT_EQ(TextHeight("x"), 10);
}

// Before any SetTextStyle the style is DefaultFont size 1, which stands for
// the 8x8 font: Small at size 4. DefaultFont size n is n times that.
TEST_F(MetricsTest, DefaultFontIsSmallAtEightPixelsTimesSize) {
    EXPECT_EQ(TextHeight("a"), 8);
    EXPECT_EQ(TextWidth("m!"), 9);
    for (int size = 1; size <= 10; ++size) {
        SetTextStyle(DefaultFont, HorizDir, size);
        EXPECT_EQ(TextHeight("a"), 8 * size);
        EXPECT_EQ(TextWidth("m!"), 9 * size);
    }
}

// Triplex and SansSerif borrow the Small design and its metrics.
TEST_F(MetricsTest, TriplexAndSansSerifUseSmallMetrics) {
    for (int font : {TriplexFont, SansSerifFont}) {
        for (int size : {2, 4, 5}) {
            SetTextStyle(SmallFont, HorizDir, size);
            const int width = TextWidth("Load/Merge"), height = TextHeight("x");
            SetTextStyle(font, HorizDir, size);
            EXPECT_EQ(TextWidth("Load/Merge"), width) << font << " " << size;
            EXPECT_EQ(TextHeight("x"), height) << font << " " << size;
        }
    }
}

}  // namespace
}  // namespace vexilo::test
