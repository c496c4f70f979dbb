#include "ui/mouse.h"

#include <gtest/gtest.h>

#include "counting_host.h"

namespace vexilo {
namespace {

class MouseTest : public ::testing::Test {
protected:
    void at(uint16_t x, uint16_t y) { h.host.input().warp(x, y); }
    // Feeds the transitions from the buttons down now to `word`, then reads
    // once for each: the last reading is of `word`.
    void press(uint16_t word) {
        HostInput& in = h.host.input();
        int transitions = 0;
        for (uint16_t bit : {1, 2, 4})
            if ((in.buttonsHeld() & bit) != (word & bit)) {
                in.applyButton(bit, (word & bit) != 0, in.pointer().x, in.pointer().y);
                ++transitions;
            }
        for (int i = 0; i < transitions; ++i) buttonState();
    }
    AttachedHost h;
};

TEST_F(MouseTest, InRectIsInclusiveAndTakesCornersInEitherOrder) {
    struct Case {
        uint16_t x, y;
        bool inside;
    };
    // Both corners, two edge points and then one pixel beyond each side: 9 and 21 miss the range
    // 10..20, while 10 and 20 themselves belong to it.
    const Case cases[] = {{10, 10, true},  {20, 20, true},  {15, 20, true},  {10, 20, true},
                          {9, 15, false},  {21, 15, false}, {15, 9, false},  {15, 21, false},
                          {0, 0, false},   {639, 479, false}};
    for (const Case& c : cases) {
        at(c.x, c.y);
        EXPECT_EQ(mouseInRect(10, 10, 20, 20), c.inside) << c.x << "," << c.y;
        EXPECT_EQ(mouseInRect(20, 20, 10, 10), c.inside) << c.x << "," << c.y;
        EXPECT_EQ(mouseInRect(10, 20, 20, 10), c.inside) << c.x << "," << c.y;
    }
}

TEST_F(MouseTest, InRectOfOnePixel) {
    // Equal corners still enclose one pixel, because both ends are inclusive; the neighbours at
    // 1,0 and 0,1 are already outside.
    const MousePoint points[] = {{0, 0}, {1, 0}, {0, 1}, {639, 479}};
    for (MousePoint p : points) {
        at(p.x, p.y);
        EXPECT_EQ(mouseInRect(0, 0, 0, 0), p.x == 0 && p.y == 0) << p.x << "," << p.y;
    }
}

// The rule of mouseInRect for a reading already taken, the corners given
// as a Rect in any order.
TEST(PointInRect, InclusiveWithCornersInEitherOrder) {
    struct Case {
        uint16_t x, y;
        bool inside;
    };
    const Case cases[] = {{10, 10, true}, {20, 20, true},  {15, 20, true}, {20, 10, true},
                          {9, 15, false}, {21, 15, false}, {15, 9, false}, {15, 21, false}};
    // The same square given from each of its four corners, so the result must not depend on x1 <=
    // x2 or y1 <= y2.
    const Rect orders[] = {{10, 10, 20, 20}, {20, 20, 10, 10}, {10, 20, 20, 10}, {20, 10, 10, 20}};
    for (const Rect& r : orders)
        for (const Case& c : cases)
            EXPECT_EQ(pointInRect(MousePoint{c.x, c.y}, r), c.inside)
                << c.x << "," << c.y << " in " << r.x1 << "," << r.y1 << "-" << r.x2 << "," << r.y2;
    for (MousePoint p : {MousePoint{0, 0}, MousePoint{1, 0}, MousePoint{0, 1}})
        EXPECT_EQ(pointInRect(p, Rect{0, 0, 0, 0}), p.x == 0 && p.y == 0) << p.x << "," << p.y;
}

// A click whose press and release came together: the reading sees it down
// where it was pressed; the queries after it (position, each button, a hit
// test) take nothing and ask the host nothing, so the release is the next
// reading's however many of them come between.
TEST_F(MouseTest, QueriesAfterAReadingTakeNothing) {
    HostInput& in = h.host.input();
    in.applyButton(1, true, 15, 15);
    in.applyMotion(100, 100);  // dragged away
    in.applyButton(1, false, 100, 100);
    EXPECT_EQ(buttonState(), 1);
    const int polls = h.host.pumps + h.host.waits;
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(leftPressed());
        EXPECT_FALSE(rightPressed());
        EXPECT_TRUE(mouseInRect(10, 10, 20, 20));
        EXPECT_EQ(mouseX(), 15);
        EXPECT_EQ(mouseY(), 15);
    }
    EXPECT_EQ(h.host.pumps + h.host.waits, polls);
    // The drag away and the release, each a reading of its own at last.
    int readings = 0;
    while (buttonState() != 0 && readings < 200) ++readings;
    EXPECT_EQ(readings, 85);  // 85 pixels along the diagonal, then the release
    EXPECT_EQ(mousePosition().x, 100);
    EXPECT_FALSE(leftPressed());
}

TEST_F(MouseTest, ButtonWordAndEachButtonOnItsOwn) {
    struct Case {
        uint16_t word;
        bool left, right;
    };
    const Case cases[] = {{0, false, false}, {1, true, false}, {2, false, true},
                          {3, true, true},   {4, false, false}, {7, true, true}, {0, false, false}};
    for (const Case& c : cases) {
        press(c.word);
        EXPECT_EQ(buttonState(), c.word);
        EXPECT_EQ(leftPressed(), c.left) << c.word;
        EXPECT_EQ(rightPressed(), c.right) << c.word;
    }
}

TEST_F(MouseTest, PositionAndMoveTo) {
    h.host.input().applyMotion(123, 456);
    buttonState();
    EXPECT_EQ(mouseX(), 123);
    EXPECT_EQ(mouseY(), 456);
    MousePoint p = mousePosition();
    EXPECT_EQ(p.x, 123);
    EXPECT_EQ(p.y, 456);
    mouseMoveTo(35, 65);
    EXPECT_EQ(h.host.warps, 1);
    EXPECT_EQ(mousePosition().x, 35);
    EXPECT_EQ(mousePosition().y, 65);
}

TEST_F(MouseTest, DriverPresenceResetAndCursorFlag) {
    EXPECT_TRUE(mouseDriverPresent());
    mouseShow();
    EXPECT_TRUE(cursorVisible());
    EXPECT_EQ(mouseReset(), 3);
    EXPECT_FALSE(cursorVisible());  // the reset leaves the cursor hidden
    mouseShow();
    EXPECT_TRUE(cursorVisible());
    mouseHide();
    EXPECT_FALSE(cursorVisible());

    // An attached host without a pointer and no host at all must look the same to the caller: no
    // driver, and a reset that returns 0.
    h.host.pointer = false;
    EXPECT_FALSE(mouseDriverPresent());
    EXPECT_EQ(mouseReset(), 0);
    detachHost();
    EXPECT_FALSE(mouseDriverPresent());
    EXPECT_EQ(mouseReset(), 0);
}

TEST_F(MouseTest, HeldButtonsReadAsUpUntilReleased) {
    press(1);
    mouseMaskHeldButtons();
    EXPECT_EQ(buttonState(), 0);
    EXPECT_FALSE(leftPressed());

    press(3);  // the right button is a new press
    EXPECT_EQ(buttonState(), 2);
    EXPECT_EQ(mousePressedAtReading(), 0);  // seen by the reading of press()
    EXPECT_TRUE(rightPressed());
    EXPECT_FALSE(leftPressed());

    press(2);  // left released: it counts again from now on
    EXPECT_EQ(buttonState(), 2);
    press(3);
    EXPECT_EQ(mousePressedAtReading(), 1);
    EXPECT_EQ(buttonState(), 3);
    EXPECT_TRUE(leftPressed());
}

TEST_F(MouseTest, MaskWithNothingHeldMasksNothing) {
    mouseMaskHeldButtons();
    press(1);
    EXPECT_EQ(buttonState(), 1);
}

// A reset ends every hold-over: a button down then reads as down.
TEST_F(MouseTest, ResetUnmasks) {
    press(1);
    mouseMaskHeldButtons();
    EXPECT_EQ(buttonState(), 0);
    mouseReset();
    EXPECT_EQ(buttonState(), 1);
}

}  // namespace
}  // namespace vexilo
