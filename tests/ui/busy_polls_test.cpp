#include <gtest/gtest.h>

#include <vector>

#include "counting_host.h"
#include "ui/button_tracker.h"
#include "ui/crt.h"
#include "ui/input_poll.h"
#include "ui/mouse.h"

namespace vexilo {
namespace {

TEST(BusyPolls, EveryBusyPollPumpsAndTheHostKeepsItsOwnPace) {
    AttachedHost h;
    InputWait wait;
    wait.pass();
    pollInput();
    ASSERT_EQ(h.host.waits, 1);
    wait.pass();
    {
        BusyPolls busy;
        for (int i = 0; i < 20; ++i) {
            KeyPressed();
            buttonState();
        }
        {
            BusyPolls nested;
            buttonState();
        }
        buttonState();  // still inside the outer scope
    }
    EXPECT_EQ(h.host.waits, 1);
    EXPECT_EQ(h.host.pumps, 42);
    // After the scope the same pass may wait again.
    pollInput();
    EXPECT_EQ(h.host.waits, 2);
}

// A host whose pump takes in the next of the button words given to it,
// each a millisecond after the last, at a position of its own.
struct PressHost : CountingHost {
    void pump() override {
        CountingHost::pump();
        ++clock;  // so that the next poll pumps again
        if (words.empty()) return;
        mouse.buttons = words.front();
        mouse.x = static_cast<uint16_t>(100 + taken);
        mouse.y = static_cast<uint16_t>(200 + taken);
        words.erase(words.begin());
        ++taken;
    }
    std::vector<uint16_t> words;
    int taken = 0;
};

TEST(MousePresses, AClickOverBeforeTheProgramLooksStillCounts) {
    PressHost host;
    graph::reset();
    resetInputPoll();
    attachHost(host);
    BusyPolls busy;
    // Down at a keyboard poll, up again at the next one: no mouse reading
    // ever sees it down.
    host.words = {1, 0};
    KeyPressed();
    KeyPressed();
    EXPECT_EQ(buttonState(), 0);
    ASSERT_TRUE(mouseButtons.pressWaiting());
    MouseReading press = mouseButtons.takePress();
    EXPECT_EQ(press.buttons, 1);
    EXPECT_EQ(press.at.x, 100);  // where it went down
    EXPECT_EQ(press.at.y, 200);
    EXPECT_FALSE(mouseButtons.pressWaiting());
    detachHost();
    resetInputPoll();
}

TEST(MousePresses, AButtonHeldWhenTheScreenIsDrawnCountsOnlyWhenPressedAgain) {
    PressHost host;
    graph::reset();
    resetInputPoll();
    attachHost(host);
    BusyPolls busy;
    host.words = {2};
    pollInput();  // seen down: a press
    mouseMaskHeldButtons();
    EXPECT_FALSE(mouseButtons.pressWaiting());
    host.words = {3};  // the left one goes down while the right is held
    pollInput();
    MouseReading press = mouseButtons.takePress();
    EXPECT_EQ(press.buttons, 1);
    EXPECT_EQ(press.at.x, 101);
    EXPECT_EQ(buttonState(), 1);  // the held right one reads as up
    host.words = {0, 2};  // both up, then the right one down again
    pollInput();
    pollInput();
    EXPECT_EQ(mouseButtons.takePress().buttons, 2);
    EXPECT_EQ(buttonState(), 2);
    detachHost();
    resetInputPoll();
}

}  // namespace
}  // namespace vexilo
