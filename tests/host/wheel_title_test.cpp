// The wheel count and the window title at the host seam: the script's
// `wheel N` and `title TEXT` steps, and the SDL host's wheel events and title.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "host/close_signals.h"
#include "host/script_host.h"
#include "host/sdl_host.h"

namespace vexilo {
namespace {

class WheelTitleTest : public ::testing::Test {
protected:
    void SetUp() override { clearCloseRequest(); }
    void TearDown() override { clearCloseRequest(); }
    Frame frame() const { return {pixels.data(), palette, false, 1}; }

    std::vector<uint8_t> pixels = std::vector<uint8_t>(ScreenWidth * ScreenHeight, 0);
    Rgb6 palette[16] = {};
};

TEST_F(WheelTitleTest, WheelStepsAddNotchesUntilTakenAndCountAsInput) {
    ScriptHost host(ScriptHost::Text{"wheel 3\nwheel -5\nwheel 1000000"});
    uint64_t serial = host.input().serial();
    host.wait(frame(), 10);
    EXPECT_EQ(host.input().wheel(), 3);
    EXPECT_GT(host.input().serial(), serial);
    EXPECT_TRUE(host.input().keyCodesTyped() == 0);
    host.wait(frame(), 10);
    EXPECT_EQ(host.input().wheel(), -2);  // nobody took the three
    host.input().takeWheel();
    host.wait(frame(), 10);
    EXPECT_EQ(host.input().wheel(), 1000000);
}

TEST_F(WheelTitleTest, TitleStepsCheckTheTitleSetSoFar) {
    ScriptHost host(ScriptHost::Text{
        "title Vexilo\ntitle Vexilo - icons 1-273 of 300\ntitle  Other  \nhold 1"});
    host.wait(frame(), 10);  // the title a window starts with
    host.setTitle("Vexilo - icons 1-273 of 300");
    host.wait(frame(), 10);
    host.wait(frame(), 10);
    ASSERT_EQ(host.titleMismatches().size(), 1u);
    const ScriptHost::TitleMismatch& m = host.titleMismatches()[0];
    EXPECT_EQ(m.line, 3);
    EXPECT_EQ(m.expected, "Other");
    EXPECT_EQ(m.actual, "Vexilo - icons 1-273 of 300");
}

// SDL's offscreen driver has windows but no events of its own: wheel events
// are pushed as a mouse would send them.
TEST_F(WheelTitleTest, SdlWheelEventsBecomeNotchesTowardTheUserAndTheTitleReachesTheWindow) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SdlHost host;
    if (!host.displayAvailable()) GTEST_SKIP() << "SDL video does not start: " << SDL_GetError();
    host.openDisplay();
    ASSERT_TRUE(host.displayOpen());
    host.pump();

    auto wheel = [](int y, uint32_t direction) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = y;
        e.wheel.direction = direction;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    };
    wheel(-2, SDL_MOUSEWHEEL_NORMAL);   // two notches toward the user
    wheel(1, SDL_MOUSEWHEEL_NORMAL);    // one away
    wheel(1, SDL_MOUSEWHEEL_FLIPPED);   // a flipped device's one toward
    const uint64_t serial = host.input().serial();
    host.pump();
    EXPECT_EQ(host.input().wheel(), 2);
    EXPECT_EQ(host.input().serial(), serial + 3);
    EXPECT_TRUE(host.input().keyCodesTyped() == 0);

    SDL_Window* window = nullptr;
    for (Uint32 id = 1; id < 1000 && !window; ++id) window = SDL_GetWindowFromID(id);
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(window), "Vexilo");
    host.setTitle("Vexilo - icons 22-100 of 100");
    EXPECT_STREQ(SDL_GetWindowTitle(window), "Vexilo - icons 22-100 of 100");
    host.closeDisplay();
}

}  // namespace
}  // namespace vexilo
