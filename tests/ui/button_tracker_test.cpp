#include "ui/button_tracker.h"

#include <gtest/gtest.h>

namespace vexilo {
namespace {

MouseState at(uint16_t buttons, uint16_t x, uint16_t y) {
    MouseState m;
    m.buttons = buttons;
    m.x = x;
    m.y = y;
    return m;
}

// Like a driver's press counter: a click over between two looks counts,
// where the last button went down, once.
TEST(ButtonTracker, PressesAreKeptUntilTakenWithWhereTheLastWentDown) {
    ButtonTracker t;
    t.note(at(1, 10, 20));
    t.note(at(0, 11, 21));
    t.note(at(2, 30, 40));
    t.note(at(2, 31, 41));
    ASSERT_TRUE(t.pressWaiting());
    const MouseReading p = t.takePress();
    EXPECT_EQ(p.buttons, 3);
    EXPECT_EQ(p.at.x, 30);
    EXPECT_EQ(p.at.y, 40);
    EXPECT_FALSE(t.pressWaiting());
    ASSERT_TRUE(t.pressBeganAt().has_value());
    EXPECT_EQ(t.pressBeganAt()->x, 30);
    // Held on, it is no new press.
    t.note(at(2, 50, 50));
    EXPECT_FALSE(t.pressWaiting());
}

// Buttons down at a new screen belong to the one before: up until a poll
// sees them released, and no press from before counts.
TEST(ButtonTracker, ButtonsHeldOverReadAsUpUntilReleased) {
    ButtonTracker t;
    t.note(at(1, 5, 5));
    t.takePress();
    t.note(at(3, 5, 5));
    t.forgetHeld(3);
    EXPECT_FALSE(t.pressWaiting());
    EXPECT_FALSE(t.pressBeganAt().has_value());
    EXPECT_EQ(t.seen(at(3, 7, 8)).buttons, 0);
    t.note(at(1, 7, 8));  // the right one released
    EXPECT_EQ(t.seen(at(1, 7, 8)).buttons, 0);
    t.note(at(3, 7, 8));  // and pressed again: a new press, read as down
    EXPECT_EQ(t.seen(at(3, 7, 8)).buttons, 2);
    EXPECT_TRUE(t.pressWaiting());
    t.note(at(0, 7, 8));
    t.note(at(1, 9, 9));
    const MouseReading seen = t.seen(at(1, 9, 9));
    EXPECT_EQ(seen.buttons, 1);
    EXPECT_EQ(seen.at.x, 9);
}

TEST(ButtonTracker, EachPassSeesTheButtonsThatWentDownSinceThePassBefore) {
    ButtonTracker t;
    struct Step {
        uint16_t down, fresh;
        bool heldBefore;
    };
    const Step steps[] = {{0, 0, false}, {1, 1, false}, {1, 0, true}, {3, 2, true},
                          {2, 0, true},  {0, 0, true},  {2, 2, false}};
    for (const Step& s : steps) {
        const ButtonTracker::Pass p = t.nextPass(s.down);
        EXPECT_EQ(p.fresh, s.fresh) << s.down;
        EXPECT_EQ(p.heldBefore, s.heldBefore) << s.down;
    }
    // A new screen starts with no pass before it.
    t.forgetHeld(2);
    EXPECT_EQ(t.nextPass(2).fresh, 2);
}

}  // namespace
}  // namespace vexilo
