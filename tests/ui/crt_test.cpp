/*
 * Checks the keyboard, sound and delay calls against a counting host. Keys enter through the
 * host's input, either from its wait callback or directly, and the pump and wait counts show when
 * a call had to poll.
 */
#include "ui/crt.h"

#include <gtest/gtest.h>

#include "counting_host.h"

namespace vexilo {
namespace {

TEST(Crt, ReadKeyWaitsForAKeyAndGivesExtendedKeysAsZeroThenScanCode) {
    AttachedHost h;
    int waitsUntilKey = 3;
    // Runs inside the host's wait; both keys arrive during the third.
    h.host.onWait = [&] {
        if (--waitsUntilKey == 0) {
            h.host.input().applyExtendedKey(59);
            h.host.input().applyKey('x');
        }
    };
    EXPECT_EQ(ReadKey(), 0);
    EXPECT_EQ(h.host.waits, 3);
    EXPECT_TRUE(KeyPressed());
    EXPECT_EQ(ReadKey(), 59);
    EXPECT_EQ(ReadKey(), 'x');
    EXPECT_EQ(h.host.waits, 3);  // queued keys are read without waiting
}

TEST(Crt, KeyPressedPollsAndConsumesNothing) {
    AttachedHost h;
    EXPECT_FALSE(KeyPressed());
    EXPECT_FALSE(KeyPressed());
    // Summed because a poll may reach the host as either call.
    EXPECT_EQ(h.host.pumps + h.host.waits, 2);
    h.host.input().keys().push('q');
    EXPECT_TRUE(KeyPressed());
    EXPECT_TRUE(KeyPressed());
    EXPECT_EQ(h.host.pumps + h.host.waits, 2);  // a waiting key answers without a poll
    EXPECT_EQ(ReadKey(), 'q');
    EXPECT_FALSE(KeyPressed());
    EXPECT_EQ(h.host.pumps + h.host.waits, 3);
}

TEST(Crt, SoundNoSoundAndDelayGoToTheHost) {
    AttachedHost h;
    setCursorVisible(true);
    Sound(500);
    Delay(200);
    NoSound();
    Delay(400);
    EXPECT_EQ(h.host.calls, (std::vector<int>{500, -1}));
    EXPECT_EQ(h.host.delays, (std::vector<int>{200, 400}));
    // Only the two delays move this host's clock: 200 + 400.
    EXPECT_EQ(h.host.clock, 600u);
    EXPECT_TRUE(h.host.lastFrameCursor);
}

}  // namespace
}  // namespace vexilo
