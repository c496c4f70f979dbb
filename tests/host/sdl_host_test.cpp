#include "host/sdl_host.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "host/close_signals.h"

namespace vexilo {
namespace {

// Runs without a display: SDL's offscreen video driver has a window surface.
class SdlHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        clearCloseRequest();
        for (int i = 0; i < 16; ++i) palette[i] = {uint8_t(i * 4), uint8_t(i * 2), uint8_t(63 - i)};
    }
    void TearDown() override { clearCloseRequest(); }
    Frame frame(uint64_t version, bool cursor = false) { return {pixels.data(), palette, cursor, version}; }

    std::vector<uint8_t> pixels = std::vector<uint8_t>(ScreenWidth * ScreenHeight, 1);
    Rgb6 palette[16];
};

TEST_F(SdlHostTest, OpenPresentPumpClose) {
    SdlHost host;
    if (!host.pointerAvailable()) GTEST_SKIP() << "SDL video does not start: " << SDL_GetError();
    host.openDisplay();
    ASSERT_TRUE(host.displayOpen());
    host.wait(frame(1), 0);
    EXPECT_EQ(host.presentCount(), 1u);
    host.pump();
    host.wait(frame(1), 0);  // nothing changed: nothing presented
    EXPECT_EQ(host.presentCount(), 1u);

    // A change right after a present is held back, then shown within the limit.
    pixels[0] = 9;
    uint64_t start = host.nowMs();
    host.wait(frame(2), 0);
    while (host.presentCount() < 2 && host.nowMs() < start + 200) host.wait(frame(2), 5);
    EXPECT_EQ(host.presentCount(), 2u);

    host.warpPointer(700, 10);  // clamped, state set even without focus
    EXPECT_EQ(host.mouse.x, 639);
    EXPECT_EQ(host.mouse.y, 10);
    host.tone(440);  // silent when no device; never an error
    host.delay(frame(2), 20);
    host.silence();
    host.closeDisplay();
    EXPECT_FALSE(host.displayOpen());
}

TEST_F(SdlHostTest, CloseRequestsRaiseHostClosed) {
    SdlHost host;
    if (!host.pointerAvailable()) GTEST_SKIP() << "SDL video does not start: " << SDL_GetError();
    host.openDisplay();
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_THROW(host.pump(), HostClosed);
    EXPECT_THROW(host.wait(frame(1), 0), HostClosed);
    clearCloseRequest();
    host.pump();
    requestClose();
    EXPECT_THROW(host.delay(frame(1), 1), HostClosed);
}

TEST_F(SdlHostTest, PresentsAtMostSixtyTimesASecond) {
    SdlHost host;
    if (!host.pointerAvailable()) GTEST_SKIP() << "SDL video does not start: " << SDL_GetError();
    host.openDisplay();
    uint64_t start = host.nowMs();
    uint64_t version = 1;
    while (host.nowMs() < start + 340) host.wait(frame(++version), 1);
    uint64_t elapsed = host.nowMs() - start;
    EXPECT_LE(host.presentCount(), elapsed / SdlHost::MinPresentIntervalMs + 1);
    EXPECT_GE(host.presentCount(), 10u);
}

}  // namespace
}  // namespace vexilo
