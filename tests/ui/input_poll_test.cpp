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
        EXPECT_LE(h.host.waits + h.host.pumps - waits - pumps, 1);
        return h.host.waits > waits;
    }
    AttachedHost h;
};

TEST_F(InputPollTest, UnchangedScreenIsAWaitingPointAndDrawingIsBusy) {
    pollInput();  // the first poll has nothing to compare with
    EXPECT_TRUE(pollWaited());
    EXPECT_EQ(h.host.lastWaitMs, 250);  // nothing held: nothing is timed, sleep long
    h.host.mouse.buttons = 1;
    EXPECT_TRUE(pollWaited());
    EXPECT_EQ(h.host.lastWaitMs, 10);  // a held button repeats on time
    h.host.mouse.buttons = 0;
    EXPECT_TRUE(pollWaited());

    PutPixel(5, 5, Red);
    h.host.clock = 1;
    EXPECT_FALSE(pollWaited());
    EXPECT_EQ(h.host.pumps, 2);
    EXPECT_TRUE(pollWaited());

    // Painting the same pixel again changes nothing on the screen.
    PutPixel(5, 5, Red);
    EXPECT_TRUE(pollWaited());
}

TEST_F(InputPollTest, NewInputOrACursorChangeMakesTheNextPollBusy) {
    pollInput();
    h.host.onWait = [&] { ++h.host.inputSerial; };
    EXPECT_TRUE(pollWaited());  // input arrived during this wait: the caller sees it now
    h.host.onWait = nullptr;
    EXPECT_TRUE(pollWaited());

    ++h.host.inputSerial;  // taken in by something else (a Delay)
    h.host.clock = 5;
    EXPECT_FALSE(pollWaited());
    EXPECT_TRUE(pollWaited());

    setCursorVisible(true);
    h.host.clock = 6;
    EXPECT_FALSE(pollWaited());
    EXPECT_TRUE(pollWaited());
    EXPECT_TRUE(h.host.lastFrameCursor);
}

TEST_F(InputPollTest, AnUnreadKeyDoesNotStopTheWaiting) {
    // A loop that reads only the mouse must not spin while a key waits.
    pollInput();
    h.host.keys.push('a');
    EXPECT_TRUE(pollWaited());
    EXPECT_TRUE(pollWaited());
}

TEST_F(InputPollTest, BusyPollsPumpAtMostOnceAHostMillisecond) {
    for (int i = 0; i < 50; ++i) {
        PutPixel(i, 0, 1 + i % 15);
        pollInput();
    }
    EXPECT_EQ(h.host.pumps, 1);
    EXPECT_EQ(h.host.waits, 0);
    h.host.clock = 1;
    PutPixel(0, 1, Red);
    pollInput();
    EXPECT_EQ(h.host.pumps, 2);
}

// The editor's wait for a release reads only the mouse; a key typed meanwhile
// must not keep the replay from reaching the release.
TEST(InputPollReplay, AMouseLoopReachesTheReleaseWhileAKeyWaits) {
    graph::reset();
    resetInputPoll();
    ScriptHost script(ScriptHost::Text{"press left\nkey a\nhold 5\nrelease left\nkey b"});
    attachHost(script);
    int polls = 0;
    while (buttonState() == 0) ASSERT_LT(++polls, 100);
    while (buttonState() != 0) ASSERT_LT(++polls, 100);
    EXPECT_EQ(script.nowMs(), 5u);
    EXPECT_EQ(ReadKey(), 'a');
    EXPECT_EQ(ReadKey(), 'b');
    EXPECT_THROW(ReadKey(), HostClosed);
    detachHost();
    resetInputPoll();
}

}  // namespace
}  // namespace vexilo
