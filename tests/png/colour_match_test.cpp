#include "png/colour_match.h"

#include <gtest/gtest.h>

namespace vexilo {
namespace {

// Any palette will do: the matching knows none of its own.
constexpr SlotColours Greys = {{{0, 0, 0},       {17, 17, 17},    {34, 34, 34},    {51, 51, 51},
                                {68, 68, 68},    {85, 85, 85},    {102, 102, 102}, {119, 119, 119},
                                {136, 136, 136}, {153, 153, 153}, {170, 170, 170}, {187, 187, 187},
                                {204, 204, 204}, {221, 221, 221}, {238, 238, 238}, {255, 255, 255}}};

TEST(NearestSlotOfAPalette, ExactNearAndTiedColours) {
    SlotColours twins = Greys;
    twins[9] = twins[4];  // the same colour twice: the lower slot wins
    struct Case {
        const SlotColours* slots;
        Rgb colour;
        uint8_t slot;
    };
    const Case cases[] = {
        {&Greys, {0, 0, 0}, 0},       {&Greys, {255, 255, 255}, 15}, {&Greys, {119, 119, 119}, 7},
        {&Greys, {120, 118, 121}, 7}, {&Greys, {5, 0, 0}, 0},        {&twins, {68, 68, 68}, 4},
        {&twins, {70, 70, 70}, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nearestSlot(c.colour, *c.slots), c.slot)
            << int(c.colour.r) << "," << int(c.colour.g) << "," << int(c.colour.b);
}

TEST(SlotMatcher, AnswersAsTheSearchDoesAlsoForColoursSharingAMemoEntry) {
    SlotColours colourful = Greys;
    colourful[3] = {255, 0, 0};
    colourful[5] = {0, 0, 255};
    colourful[11] = {0, 200, 0};
    SlotMatcher matcher(colourful);
    // Colours 0x001000 apart share a memo entry: each must still get its own answer.
    for (uint32_t i = 0; i < 4000; ++i) {
        uint32_t rgb = (i * 2654435761u) & 0xffffff;
        for (uint32_t other : {rgb, rgb ^ 0x001000u, rgb ^ 0x101000u}) {
            Rgb c{uint8_t(other >> 16), uint8_t(other >> 8), uint8_t(other)};
            ASSERT_EQ(matcher.slot(c), nearestSlot(c, colourful)) << std::hex << other;
        }
    }
}

}  // namespace
}  // namespace vexilo
