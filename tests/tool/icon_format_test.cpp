#include "files/icon_format.h"

#include <gtest/gtest.h>

#include <vector>

#include "ico/icon_input.h"
#include "tool_fixture.h"

namespace vexilo::test {
namespace {

// What the screen shows for each slot: colourMap into the palette with
// colours 3 and 5 reprogrammed, each 6-bit component widened to 8 bits.
constexpr std::array<Rgb, 16> ShownSlotColours = {{
    {0, 0, 0},       {73, 121, 73},   {85, 255, 85},   {0, 170, 0},    {0, 0, 170},    {85, 85, 255},
    {85, 255, 255},  {255, 174, 77},  {170, 85, 0},    {170, 0, 0},    {255, 85, 85},  {255, 255, 85},
    {255, 85, 255},  {85, 85, 85},    {170, 170, 170}, {255, 255, 255},
}};

TEST(DisplayedColours, EachSlotShowsItsPaletteColour) {
    for (uint8_t slot = 0; slot < 16; ++slot) {
        Rgb c = slotColour(slot);
        EXPECT_EQ(c, ShownSlotColours[slot]) << "slot " << int(slot) << " gives " << int(c.r) << "," << int(c.g)
                                             << "," << int(c.b);
    }
}

TEST(NearestSlot, ExactDisplayedColoursGiveTheirSlots) {
    for (uint8_t slot = 0; slot < 16; ++slot) EXPECT_EQ(nearestSlot(ShownSlotColours[slot]), slot) << int(slot);
}

TEST(NearestSlot, NearMissesGoToTheClosestSlot) {
    struct Case {
        Rgb colour;
        uint8_t slot;
    };
    const Case cases[] = {
        {{250, 250, 250}, 15},  // almost white
        {{6, 4, 8}, 0},         // almost black
        {{100, 100, 100}, 13},  // a darker grey than the middle
        {{150, 150, 150}, 14},  // a lighter one
        {{0, 0, 140}, 4},       // dark blue, not black
        {{0, 0, 60}, 0},        // nearer black than blue
        {{255, 255, 0}, 11},    // pure yellow: the light yellow
        {{0, 255, 255}, 6},     // pure cyan: the only cyan left
        {{255, 0, 255}, 12},    // pure magenta
        {{250, 170, 70}, 7},    // the reprogrammed orange of colour 3
        {{70, 125, 70}, 1},     // the reprogrammed grey-green of colour 5
        {{160, 80, 10}, 8},     // brown
        {{0, 190, 0}, 3},       // between green and light green, nearer green
        {{60, 240, 60}, 2},     // and nearer light green
        {{190, 10, 10}, 9},     // dark red
    };
    for (const Case& c : cases)
        EXPECT_EQ(nearestSlot(c.colour), c.slot)
            << int(c.colour.r) << "," << int(c.colour.g) << "," << int(c.colour.b);
}

TEST(IconFileSummary, CountsRecordsIconsTrailingBytesAndStrayValues) {
    struct Case {
        std::size_t size;
        int64_t records, icons, trailing;
    };
    const Case cases[] = {
        {0, 0, 0, 0}, {899, 0, 0, 899}, {900, 1, 0, 0}, {1000, 1, 0, 100}, {1800, 2, 1, 0}, {2799, 3, 2, 99},
    };
    for (const Case& c : cases) {
        IconFileSummary s = summaryOfSize(c.size);
        EXPECT_EQ(s.records, c.records) << c.size;
        EXPECT_EQ(s.icons, c.icons) << c.size;
        EXPECT_EQ(s.trailingBytes, c.trailing) << c.size;
        EXPECT_EQ(s.outOfRangePixels, 0) << c.size;
    }
}

using IconStream = ToolTest;

TEST_F(IconStream, StrayValuesAreCountedInTheIconsOnly) {
    // More icons than one block of reading, so that blocks join correctly.
    Bytes file(201 * 900 + 50, ClearPixel);
    file[0] = 200;              // the leading record: never loaded
    file[900] = 17;             // icon 1
    file[900 + 899] = 255;      // icon 1, its last byte
    file[1800 + 450] = 16;      // clear is in range
    file[1800 + 451] = 15;
    file[61 * 900 + 899] = 40;  // icon 61: the last of the first block
    file[62 * 900 + 3] = 40;    // icon 62: the first of the second block
    file[200 * 900 + 899] = 99; // icon 200, the last
    file[201 * 900 + 10] = 99;  // trailing partial record: ignored
    writeBytes(path("in.ico"), file);
    IconInput in(path("in.ico").string());
    IconFileSummary s = in.summary();
    EXPECT_EQ(s.trailingBytes, 50);
    EXPECT_EQ(in.count(), 200);
    Bytes icons;
    Picture icon;
    while (in.next(icon)) {
        countOutOfRange(s, icon);
        icons.insert(icons.end(), icon.begin(), icon.end());
    }
    EXPECT_FALSE(in.next(icon));
    EXPECT_EQ(s.outOfRangePixels, 5);
    EXPECT_EQ(icons, Bytes(file.begin() + 900, file.begin() + 201 * 900));
    IconInput withLeading(path("in.ico").string(), Leading::First);
    EXPECT_EQ(withLeading.count(), 201);
    ASSERT_TRUE(withLeading.next(icon));
    EXPECT_EQ(icon[0], 200);
}

}  // namespace
}  // namespace vexilo::test
