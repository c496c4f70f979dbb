#include "ui/input_poll.h"

#include <gtest/gtest.h>

#include "counting_host.h"
#include "host/script_host.h"
#include "ui/crt.h"
#include "ui/mouse.h"
#include "ui/graph/graph.h"

namespace vexilo {
namespace {

class InputPollTest : public ::testing::Test {
protected:
    // One poll; whether the host was asked to wait (true) or to pump (false).
    bool pollWaited() {
        int waits = h.host.waits, pumps = h.host.pumps;
        pollInput();
        EXPECT_EQ(h.host.waits + h.host.pumps - waits - pumps, 1);
        return h.host.waits > waits;
    }
    AttachedHost h;
};

TEST_F(InputPollTest, OnePollAPassWaitsWhenNothingChangedSinceThePassBegan) {
    EXPECT_FALSE(pollWaited());  // outside a wait every poll is busy
    InputWait wait;
    EXPECT_FALSE(pollWaited());  // no pass begun yet
    wait.pass();
    EXPECT_TRUE(pollWaited());
    EXPECT_EQ(h.host.lastWaitMs, -1);  // nothing timed: sleep until input
    // The program must look at what the wait brought before it waits again.
    EXPECT_FALSE(pollWaited());
    EXPECT_FALSE(pollWaited());
    wait.pass();
    EXPECT_TRUE(pollWaited());
}

TEST_F(InputPollTest, InputDrawingOrACursorChangeSinceThePassBeganIsBusy) {
    InputWait wait;
    struct Case {
        const char* what;
        std::function<void()> change;
        bool waits;
    };
    const Case cases[] = {
        {"input taken in by a Delay", [&] { h.host.input().applyWheel(1); }, false},
        {"a new pixel", [] { PutPixel(5, 5, Red); }, false},
        {"the same pixel again", [] { PutPixel(5, 5, Red); }, true},
        {"the cursor shown", [] { setCursorVisible(true); }, false},
        {"a key left unread", [&] { h.host.input().keys().push('a'); }, true},
    };
    for (const Case& c : cases) {
        wait.pass();
        c.change();
        EXPECT_EQ(pollWaited(), c.waits) << c.what;
        // The next pass begins with the change seen.
        wait.pass();
        EXPECT_TRUE(pollWaited()) << c.what;
    }
    EXPECT_TRUE(h.host.lastFrameCursor);
}

// The audits' race at its root: input that arrives during a wait is
// followed by busy polls until the program comes round to its next pass,
// however many polls it makes on the way and whatever they draw.
TEST_F(InputPollTest, InputFromAWaitIsSeenBeforeTheNextWaitingPoint) {
    InputWait wait;
    h.host.onWait = [&] { h.host.input().applyWheel(1); };
    wait.pass();
    EXPECT_TRUE(pollWaited());
    h.host.onWait = nullptr;
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(pollWaited()) << i;  // acting on it, nothing drawn
    wait.pass();
    EXPECT_TRUE(pollWaited());
}

// Input the program has not taken yet keeps every poll busy, whatever the
// pass saw: the host would otherwise block with it queued.
TEST_F(InputPollTest, AnythingQueuedAndNotTakenKeepsThePollsBusy) {
    InputWait wait(Watch::Mouse);
    h.host.input().applyButton(1, true, 5, 5);
    h.host.input().applyButton(1, false, 5, 5);
    wait.pass();
    EXPECT_FALSE(pollWaited());
    EXPECT_EQ(h.host.input().read(), 1);  // the press
    wait.pass();
    EXPECT_FALSE(pollWaited());
    EXPECT_EQ(h.host.input().read(), 0);  // the release
    wait.pass();
    EXPECT_TRUE(pollWaited());
}

// What a poll takes in is stamped with whether a mouse loop reads: only
// then is a press kept to be seen on its own.
TEST_F(InputPollTest, TheInnermostScopeSaysWhetherTheMouseIsWatched) {
    h.host.onPump = [&] {
        h.host.input().applyButton(1, true, 5, 5);
        h.host.input().applyButton(1, false, 5, 5);
    };
    {
        InputWait mouse(Watch::Mouse);
        EXPECT_TRUE(watchingMouse());
        {
            InputWait keys;
            EXPECT_FALSE(watchingMouse());
            pollInput();  // a tap while only keys are read
        }
        EXPECT_TRUE(watchingMouse());
        EXPECT_EQ(h.host.input().read(), 0);  // not seen
        pollInput();  // a tap while the mouse is read
        EXPECT_EQ(h.host.input().read(), 1);
        EXPECT_EQ(h.host.input().read(), 0);
        BusyPolls drawing;
        EXPECT_FALSE(watchingMouse());
    }
    EXPECT_FALSE(watchingMouse());
}

TEST_F(InputPollTest, AWaitInsideAPassEndsThatPass) {
    InputWait outer;
    outer.pass();
    {
        InputWait inner;
        EXPECT_FALSE(pollWaited());
        inner.pass();
        EXPECT_TRUE(pollWaited());
    }
    EXPECT_FALSE(pollWaited());  // the outer pass saw nothing of it
    outer.pass();
    EXPECT_TRUE(pollWaited());
}

TEST_F(InputPollTest, BusyPollsNeverWaitEvenInAPass) {
    InputWait wait;
    wait.pass();
    {
        BusyPolls busy;
        for (int i = 0; i < 3; ++i) EXPECT_FALSE(pollWaited());
    }
    EXPECT_TRUE(pollWaited());
}

TEST_F(InputPollTest, AWaitSleepsUntilTheNextTimedThingAtMost) {
    InputWait wait;
    struct Case {
        std::vector<uint64_t> wakes;
        int limit;
    };
    h.host.clock = 1000;
    const Case cases[] = {
        {{}, -1},            {{1100}, 100},      {{1100, 1040}, 40}, {{1040, 1100}, 40},
        {{1000}, 0},         {{990}, 0},         {{1600}, 600},
    };
    for (const Case& c : cases) {
        for (uint64_t ms : c.wakes) wakeBy(ms);
        wait.pass();
        ASSERT_TRUE(pollWaited());
        EXPECT_EQ(h.host.lastWaitMs, c.limit) << c.wakes.size();
        // Asked for once: the wait after it sleeps until input again.
        wait.pass();
        ASSERT_TRUE(pollWaited());
        EXPECT_EQ(h.host.lastWaitMs, -1);
    }
}

// A replay's steps come at waiting points only: a loop that reads only the
// mouse reaches the release while a typed key waits unread.
TEST(InputPollReplay, AMouseLoopReachesTheReleaseWhileAKeyWaits) {
    graph::reset();
    resetInputPoll();
    ScriptHost script(ScriptHost::Text{"press left\nkey a\nhold 5\nrelease left\nkey b"});
    attachHost(script);
    int polls = 0;
    {
        InputWait wait;
        do {
            ASSERT_LT(++polls, 100);
            wait.pass();
        } while (buttonState() == 0);
        do {
            ASSERT_LT(++polls, 100);
            wait.pass();
        } while (buttonState() != 0);
    }
    EXPECT_EQ(script.nowMs(), 5u);
    EXPECT_EQ(ReadKey(), 'a');
    EXPECT_EQ(ReadKey(), 'b');
    EXPECT_THROW(ReadKey(), HostClosed);
    detachHost();
    resetInputPoll();
}

}  // namespace
}  // namespace vexilo
