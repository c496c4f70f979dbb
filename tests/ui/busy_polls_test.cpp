#include <gtest/gtest.h>

#include <vector>

#include "counting_host.h"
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
// each a millisecond after the last, with the pointer at (100, 200).
struct PressHost : CountingHost {
    void pump() override {
        CountingHost::pump();
        ++clock;  // so that the next poll pumps again
        if (words.empty()) return;
        for (uint16_t bit : {1, 2, 4}) input_.applyButton(bit, (words.front() & bit) != 0, 100, 200);
        words.erase(words.begin());
    }
    std::vector<uint16_t> words;
};

// Down at a keyboard poll of a mouse loop, up again at the next: no mouse
// reading saw it down then, yet the readings after see the press, where it
// went down, and then its release.
TEST(MousePresses, AClickOverBeforeTheProgramLooksStillCounts) {
    PressHost host;
    graph::reset();
    resetInputPoll();
    attachHost(host);
    {
        BusyPolls busy(Watch::Mouse);
        host.words = {1, 0};
        KeyPressed();
        KeyPressed();
        EXPECT_TRUE(mousePressWaiting());
        EXPECT_EQ(buttonState(), 1);
        EXPECT_EQ(mousePressedAtReading(), 1);
        EXPECT_EQ(mousePosition().x, 100);  // where it went down
        EXPECT_EQ(mousePosition().y, 200);
        EXPECT_FALSE(mousePressWaiting());
        EXPECT_EQ(buttonState(), 0);
    }
    detachHost();
    resetInputPoll();
}

// The same click while nothing reads the mouse (a command, a prompt) is not
// seen at all; a press made then and still down when a loop reads counts.
TEST(MousePresses, WhileNoLoopReadsOnlyWhereTheButtonsEndUpCounts) {
    PressHost host;
    graph::reset();
    resetInputPoll();
    attachHost(host);
    host.words = {1, 0, 2};
    KeyPressed();
    KeyPressed();
    KeyPressed();
    {
        InputWait wait(Watch::Mouse);
        EXPECT_EQ(buttonState(), 2);
        EXPECT_EQ(mousePressedAtReading(), 2);
    }
    detachHost();
    resetInputPoll();
}

TEST(MousePresses, AButtonHeldWhenTheScreenIsDrawnCountsOnlyWhenPressedAgain) {
    PressHost host;
    graph::reset();
    resetInputPoll();
    attachHost(host);
    BusyPolls busy(Watch::Mouse);
    host.words = {2};
    pollInput();
    EXPECT_EQ(buttonState(), 2);
    mouseMaskHeldButtons();
    EXPECT_FALSE(mousePressWaiting());
    host.words = {3};  // the left one goes down while the right is held
    EXPECT_EQ(buttonState(), 1);  // the held right one reads as up
    EXPECT_EQ(mousePressedAtReading(), 1);
    host.words = {0, 2};  // both up, then the right one down again
    EXPECT_EQ(buttonState(), 0);
    pollInput();
    EXPECT_TRUE(mousePressWaiting());
    EXPECT_EQ(buttonState(), 2);
    EXPECT_EQ(mousePressedAtReading(), 2);
    detachHost();
    resetInputPoll();
}

}  // namespace
}  // namespace vexilo
