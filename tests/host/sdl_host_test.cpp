#include "host/sdl_host.h"
#include "support/taken_input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/close_signals.h"
#include "host/sharp_scale.h"
#include "host/window_layout.h"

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
    if (!host.displayAvailable()) GTEST_SKIP() << "SDL video does not start: " << SDL_GetError();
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
    EXPECT_EQ(host.input().position(), (PointerPosition{639, 10}));
    host.tone(440);  // silent when no device; never an error
    host.delay(frame(2), 20);
    host.silence();
    host.closeDisplay();
    EXPECT_FALSE(host.displayOpen());
}

// SDL's threads of this process whose name begins so.
int threadsNamed(const std::string& prefix) {
    int n = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        n += name.starts_with(prefix);
    }
    return n;
}

// A sound device left open, even paused, wakes its thread for every buffer
// of silence: once it has rested, a waiting point closes it (bounding its
// sleep by that time), and the next tone opens it again.
TEST_F(SdlHostTest, AnUnusedSoundDeviceIsPutAwayAtAWaitingPoint) {
    SdlHost host;
    if (!host.pointerAvailable()) GTEST_SKIP() << "SDL video does not start: " << SDL_GetError();
    host.openDisplay();
    const auto soundThreadUp = [] {
        // The thread names itself once it runs.
        for (int i = 0; i < 100 && threadsNamed("SDLAudio") == 0; ++i) SDL_Delay(10);
        return threadsNamed("SDLAudio") == 1;
    };
    host.tone(500);
    if (!soundThreadUp()) GTEST_SKIP() << "no sound thread with this driver";
    host.delay(frame(1), 5);
    host.silence();
    host.wait(frame(1), 0);
    EXPECT_EQ(threadsNamed("SDLAudio"), 1) << "resting, ready for the next beep";
    const uint64_t silent = host.nowMs();
    while (threadsNamed("SDLAudio") > 0 && host.nowMs() < silent + SdlHost::AudioRestMs + 2000)
        host.wait(frame(1), -1);
    EXPECT_EQ(threadsNamed("SDLAudio"), 0);
    EXPECT_GE(host.nowMs() + 50, silent + SdlHost::AudioRestMs);
    host.tone(700);
    EXPECT_TRUE(soundThreadUp()) << "opened again";
    host.silence();
}

// After a rest, a key (or a press) seen at a waiting point opens the device
// again beside the program, ready for the beep it may bring; a move does not.
TEST_F(SdlHostTest, AKeyAfterARestOpensTheSoundDeviceAgainAMoveDoesNot) {
    SdlHost host;
    if (!host.pointerAvailable()) GTEST_SKIP() << "SDL video does not start: " << SDL_GetError();
    host.openDisplay();
    host.tone(500);
    for (int i = 0; i < 100 && threadsNamed("SDLAudio") == 0; ++i) SDL_Delay(10);
    if (threadsNamed("SDLAudio") != 1) GTEST_SKIP() << "no sound thread with this driver";
    host.silence();
    const uint64_t silent = host.nowMs();
    while (threadsNamed("SDLAudio") > 0 && host.nowMs() < silent + SdlHost::AudioRestMs + 2000)
        host.wait(frame(1), -1);
    ASSERT_EQ(threadsNamed("SDLAudio"), 0);
    // Whether e opens it within what an open of this driver takes, many times over.
    const auto openedBy = [&](SDL_Event e) {
        EXPECT_EQ(SDL_PushEvent(&e), 1);
        host.wait(frame(1), 0);
        const uint64_t from = host.nowMs();
        while (threadsNamed("SDLAudio") == 0 && host.nowMs() < from + 300) host.wait(frame(1), 10);
        return threadsNamed("SDLAudio") == 1;
    };
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 50;
    move.motion.y = 60;
    EXPECT_FALSE(openedBy(move));
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_a;
    key.key.keysym.scancode = SDL_SCANCODE_A;
    EXPECT_TRUE(openedBy(key));
    host.tone(700);  // a beep now finds it open
    EXPECT_EQ(threadsNamed("SDLAudio"), 1);
    host.silence();
}

TEST_F(SdlHostTest, CloseRequestsRaiseHostClosed) {
    SdlHost host;
    if (!host.displayAvailable()) GTEST_SKIP() << "SDL video does not start: " << SDL_GetError();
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

TEST_F(SdlHostTest, EventsBecomeDosKeysAndScreenMouseState) {
    SdlHost host;
    if (!host.displayAvailable()) GTEST_SKIP() << "SDL video does not start: " << SDL_GetError();
    host.openDisplay();
    host.pump();
    auto push = [](SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); };
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_F1;
    key.key.keysym.scancode = SDL_SCANCODE_F1;
    key.key.keysym.mod = KMOD_NUM;
    push(key);
    key.key.keysym.sym = SDLK_e;  // printable: the key-down gives nothing ...
    key.key.keysym.scancode = SDL_SCANCODE_E;
    push(key);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    SDL_strlcpy(text.text.text, "\xC3\xA9\xE2\x82\xAC!", sizeof text.text.text);  // ... the text does
    push(text);
    // A press beyond the picture does nothing, nor does its release; the
    // pointer goes to the clamped point all the same.
    auto button = [&](Uint32 type, uint8_t which, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = which;
        e.button.x = x;
        e.button.y = y;
        push(e);
    };
    button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 100000, 100000);
    button(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 100000, 100000);
    // The window is a whole multiple of the screen: its corner is pixel 0, 0.
    button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 0, 0);
    button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 0, 0);

    const uint64_t serial = host.input().serial();
    host.delay(frame(1), 5);  // everything queued is taken, in order
    // F1, two characters of the text (the euro sign has no code), the
    // pointer moved twice, two presses.
    EXPECT_EQ(host.input().serial(), serial + 7);
    HostInput& in = host.input();
    // The presses wait for a reading, the keys before them do not; two
    // buttons that went down together are read together.
    in.advance(true);
    EXPECT_EQ(in.keys().size(), 4u);
    EXPECT_EQ(in.buttons(), 0);
    EXPECT_EQ(in.read(), 3);
    EXPECT_EQ(testing::drainKeys(host), std::string("\0;\x82!", 4));
    EXPECT_EQ(in.position(), (PointerPosition{0, 0}));

    button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 0, 0);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 100000;  // dragged out of the window: at the edge
    motion.motion.y = 100000;
    push(motion);
    host.pump();
    EXPECT_EQ(in.read(), 2);  // the release, before the motion
    EXPECT_EQ(in.position(), (PointerPosition{0, 0}));

    // With a button held, the drag reaches the program a pixel a reading,
    // along the straight line to its end.
    int readings = 0;
    PointerPosition last = in.position();
    while (!(in.position() == PointerPosition{639, 479}) && readings < 1000) {
        EXPECT_EQ(in.read(), 2);
        ++readings;
        EXPECT_EQ(in.position().x - last.x, 1);
        EXPECT_LE(in.position().y - last.y, 1);
        last = in.position();
    }
    EXPECT_EQ(readings, 639);
    EXPECT_FALSE(in.pending());
}

// Events are taken in batches, often after the keys were let go: whether a
// text was typed with Alt or Ctrl held is what its key event said then, not
// the keyboard's state when the text is finally taken in.
TEST_F(SdlHostTest, TextTypedWithLeftAltOrCtrlHeldIsDroppedEvenWhenTakenAfterTheRelease) {
    SdlHost host;
    if (!host.displayAvailable()) GTEST_SKIP() << "SDL video does not start: " << SDL_GetError();
    host.openDisplay();
    host.pump();
    auto keyEvent = [](Uint32 type, SDL_Keycode sym, SDL_Scancode scan, uint16_t mod) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = scan;
        e.key.keysym.mod = mod;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    };
    auto text = [](const char* t) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        SDL_strlcpy(e.text.text, t, sizeof e.text.text);
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    };
    keyEvent(SDL_KEYDOWN, SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT);
    keyEvent(SDL_KEYDOWN, SDLK_x, SDL_SCANCODE_X, KMOD_LALT);
    text("x");
    keyEvent(SDL_KEYUP, SDLK_x, SDL_SCANCODE_X, KMOD_LALT);
    keyEvent(SDL_KEYUP, SDLK_LALT, SDL_SCANCODE_LALT, 0);
    keyEvent(SDL_KEYDOWN, SDLK_y, SDL_SCANCODE_Y, 0);
    text("y");
    keyEvent(SDL_KEYDOWN, SDLK_LCTRL, SDL_SCANCODE_LCTRL, KMOD_LCTRL);
    keyEvent(SDL_KEYDOWN, SDLK_s, SDL_SCANCODE_S, KMOD_LCTRL);
    text("s");
    keyEvent(SDL_KEYUP, SDLK_LCTRL, SDL_SCANCODE_LCTRL, 0);
    keyEvent(SDL_KEYDOWN, SDLK_q, SDL_SCANCODE_Q, KMOD_RALT);  // AltGr types characters
    text("@");
    host.pump();
    EXPECT_EQ(testing::drainKeys(host), "y\x13@");
}

// Holding Alt+Enter repeats its key-down; only the press itself toggles.
TEST_F(SdlHostTest, AltEnterTogglesFullscreenOncePerPress) {
    SdlHost host;
    if (!host.displayAvailable()) GTEST_SKIP() << "SDL video does not start: " << SDL_GetError();
    host.openDisplay();
    host.pump();
    ASSERT_FALSE(host.fullscreen());
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_RETURN;
    e.key.keysym.scancode = SDL_SCANCODE_RETURN;
    e.key.keysym.mod = KMOD_LALT;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    e.key.repeat = 1;
    for (int i = 0; i < 3; ++i) ASSERT_EQ(SDL_PushEvent(&e), 1);
    host.pump();
    EXPECT_TRUE(host.fullscreen());
    e.key.repeat = 0;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    host.pump();
    EXPECT_FALSE(host.fullscreen());
    EXPECT_EQ(host.input().keyCodesTyped(), 0u);  // neither the toggle nor its repeats are keys
}

TEST_F(SdlHostTest, PresentsAtMostSixtyTimesASecond) {
    SdlHost host;
    if (!host.displayAvailable()) GTEST_SKIP() << "SDL video does not start: " << SDL_GetError();
    host.openDisplay();
    uint64_t start = host.nowMs();
    uint64_t version = 1;
    while (host.nowMs() < start + 340) {
        pixels[version % pixels.size()] ^= 3;  // a new picture every time
        host.wait(frame(++version), 1);
    }
    uint64_t elapsed = host.nowMs() - start;
    EXPECT_LE(host.presentCount(), elapsed / SdlHost::MinPresentIntervalMs + 1);
    EXPECT_GE(host.presentCount(), 10u);
}

// A present shows only what changed: one cell redrawn updates that cell's
// area alone, and a frame drawn over alike presents nothing.
TEST_F(SdlHostTest, APresentUpdatesOnlyTheChangedRegion) {
    SdlHost host;
    if (!host.displayAvailable()) GTEST_SKIP() << "SDL video does not start: " << SDL_GetError();
    host.openDisplay();
    uint64_t version = 1;
    auto settle = [&](uint64_t v) {
        uint64_t start = host.nowMs(), before = host.presentCount();
        while (host.presentCount() == before && host.nowMs() < start + 200) host.wait(frame(v), 5);
    };
    settle(version);
    ASSERT_EQ(host.presentCount(), 1u);
    EXPECT_TRUE(host.lastPresentRects().empty());  // the first present is whole

    // The cell of icon 22 (30x30 at (30, 30)): its picture inside the frame redrawn.
    for (int y = 31; y <= 58; ++y)
        for (int x = 31; x <= 58; ++x) pixels[y * ScreenWidth + x] = 12;
    settle(++version);
    ASSERT_EQ(host.presentCount(), 2u);
    ASSERT_EQ(host.lastPresentRects().size(), 1u);
    EXPECT_EQ(host.lastPresentRects()[0], (ScreenRect{31, 31, 28, 28}));

    settle(++version);  // the same pixels under a new version
    EXPECT_EQ(host.presentCount(), 2u);

    // Two changes far apart in rows: two regions, nothing between them.
    pixels[5 * ScreenWidth + 600] = 4;
    pixels[470 * ScreenWidth + 3] = 4;
    settle(++version);
    ASSERT_EQ(host.presentCount(), 3u);
    ASSERT_EQ(host.lastPresentRects().size(), 2u);
    EXPECT_EQ(host.lastPresentRects()[0], (ScreenRect{600, 5, 1, 1}));
    EXPECT_EQ(host.lastPresentRects()[1], (ScreenRect{3, 470, 1, 1}));
}

// Where no system cursor can be had (this driver has none), the arrow is
// composited: a move presents where it was and where it is, nothing else.
TEST_F(SdlHostTest, ACompositedCursorMovePresentsOnlyItsOldAndNewPlace) {
    SdlHost host;
    if (!host.displayAvailable()) GTEST_SKIP() << "SDL video does not start: " << SDL_GetError();
    host.openDisplay();
    if (host.systemCursor()) GTEST_SKIP() << "this video driver has a system cursor";
    SDL_Event enter{};
    enter.type = SDL_WINDOWEVENT;
    enter.window.event = SDL_WINDOWEVENT_ENTER;
    ASSERT_EQ(SDL_PushEvent(&enter), 1);
    host.pump();
    host.warpPointer(100, 100);
    uint64_t start = host.nowMs();
    while (host.presentCount() < 1 && host.nowMs() < start + 200) host.wait(frame(1, true), 5);
    host.warpPointer(300, 200);
    start = host.nowMs();
    while (host.presentCount() < 2 && host.nowMs() < start + 200) host.wait(frame(1, true), 5);
    ASSERT_EQ(host.presentCount(), 2u);
    ASSERT_EQ(host.lastPresentRects().size(), 2u);
    EXPECT_EQ(host.lastPresentRects()[0], (ScreenRect{100, 100, CursorWidth, CursorHeight}));
    EXPECT_EQ(host.lastPresentRects()[1], (ScreenRect{300, 200, CursorWidth, CursorHeight}));
}

// Resized to any size, the window shows the screen in its largest 4:3 area
// as the sharp scaler makes it, black around it; the pointer maps through
// the same layout, and the arrow is drawn at the nearest whole scale.
TEST_F(SdlHostTest, AWindowOfAnySizeShowsTheSharplyScaledScreen) {
    SdlHost host;
    if (!host.displayAvailable()) GTEST_SKIP() << "SDL video does not start: " << SDL_GetError();
    host.openDisplay();
    for (int i = 0; i < ScreenWidth * ScreenHeight; ++i) pixels[i] = static_cast<uint8_t>((i / 3 + i / 1920) % 16);
    struct Size {
        int w, h, cursorScale;
    };
    uint64_t version = 1;
    for (const Size& size : {Size{1300, 740, 2}, Size{1920, 1080, 2}, Size{3840, 2160, 5}, Size{640, 480, 1}}) {
        SDL_Window* window = SDL_GetWindowFromID(1);
        ASSERT_NE(window, nullptr);
        SDL_SetWindowSize(window, size.w, size.h);
        SDL_Event resized{};
        resized.type = SDL_WINDOWEVENT;
        resized.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
        resized.window.data1 = size.w;
        resized.window.data2 = size.h;
        ASSERT_EQ(SDL_PushEvent(&resized), 1);
        host.pump();
        const uint64_t before = host.presentCount(), start = host.nowMs();
        while (host.presentCount() == before && host.nowMs() < start + 200) host.wait(frame(++version), 5);
        ASSERT_GT(host.presentCount(), before);

        const WindowLayout l = windowLayout(size.w, size.h);
        EXPECT_EQ(host.layout(), l);
        EXPECT_EQ(host.cursorScale(), size.cursorScale) << size.w << "x" << size.h;
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        ASSERT_NE(surface, nullptr);
        ASSERT_EQ(surface->format->BytesPerPixel, 4);
        std::vector<uint32_t> screen(ScreenWidth * ScreenHeight), expected(static_cast<size_t>(size.w) * size.h);
        TargetColours colours;
        for (int c = 0; c < 16; ++c)
            colours.palette[c] = SDL_MapRGB(surface->format, expandComponent(palette[c].r),
                                            expandComponent(palette[c].g), expandComponent(palette[c].b));
        colours.black = SDL_MapRGB(surface->format, 0, 0, 0);
        screenColours(screen.data(), pixels.data(), colours, {0, 0, ScreenWidth, ScreenHeight});
        SharpScaler scaler;
        scaler.setLayout(l);
        std::fill(expected.begin(), expected.end(), colours.black);
        scaler.draw({expected.data(), size.w, size.w, size.h}, screen.data(), {0, 0, ScreenWidth, ScreenHeight});
        long differing = 0;
        for (int y = 0; y < size.h; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) +
                                                                static_cast<size_t>(y) * surface->pitch);
            for (int x = 0; x < size.w; ++x) differing += row[x] != expected[static_cast<size_t>(y) * size.w + x];
        }
        EXPECT_EQ(differing, 0) << size.w << "x" << size.h;

        // A press where the host puts the pointer for a screen pixel lands on it.
        SDL_Event press{};
        press.type = SDL_MOUSEBUTTONDOWN;
        press.button.button = SDL_BUTTON_LEFT;
        const WindowPixel cell = screenToWindowPixel(l, 31, 15);
        press.button.x = cell.x;
        press.button.y = cell.y;
        ASSERT_EQ(SDL_PushEvent(&press), 1);
        host.pump();
        EXPECT_EQ(host.input().read(), 1);
        EXPECT_EQ(host.input().position(), (PointerPosition{31, 15}));
        SDL_Event release = press;
        release.type = SDL_MOUSEBUTTONUP;
        ASSERT_EQ(SDL_PushEvent(&release), 1);
        host.pump();
        EXPECT_EQ(host.input().read(), 0);
    }
}

}  // namespace
}  // namespace vexilo
