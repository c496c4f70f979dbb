/*
 * Feeds a Typematic made-up held states and times and checks which calls it reports as due. No
 * clock is involved, so both sides of a tick can be tried to the millisecond, such as 1499 and
 * 1500.
 */
#include "ui/typematic.h"

#include <gtest/gtest.h>

namespace vexilo {
namespace {

TEST(Typematic, OnceAtThePressThenAfter500ThenEvery100) {
    struct Step {
        bool held;
        uint64_t ms;
        bool due;
    };
    const Step steps[] = {
        {true, 1000, true},   // the press
        {true, 1001, false},  {true, 1499, false}, {true, 1500, true},
        {true, 1599, false},  {true, 1600, true},  {true, 1650, false},
        {true, 1700, true},   {true, 1800, true},
        {false, 1850, false},  // released
        {true, 1900, true},    // a new press counts at once
        {true, 2399, false},  {true, 2400, true},
    };
    Typematic t;
    for (const Step& s : steps) EXPECT_EQ(t.due(s.held, s.ms), s.due) << s.held << " at " << s.ms;
}

TEST(Typematic, ABusyPassPastSeveralTicksFiresOnceNotABurst) {
    Typematic t;
    EXPECT_TRUE(t.due(true, 0));
    // One call answers for all the missed ticks together. The next tick stays on the grid counted
    // from the press, at 1000, and does not move to 1050.
    EXPECT_TRUE(t.due(true, 950));  // ticks 500..900 missed
    EXPECT_FALSE(t.due(true, 960));
    EXPECT_FALSE(t.due(true, 999));
    EXPECT_TRUE(t.due(true, 1000));
}

TEST(Typematic, ResetMakesTheNextHeldPassAPress) {
    Typematic t;
    EXPECT_TRUE(t.due(true, 0));
    EXPECT_FALSE(t.due(true, 10));
    t.reset();
    EXPECT_TRUE(t.due(true, 20));
    EXPECT_FALSE(t.due(true, 519));
    EXPECT_TRUE(t.due(true, 520));
}

}  // namespace
}  // namespace vexilo
