// The SDL window on the hosts' shared table of input cases (as the web
// host's test runs it), the events pushed as SDL's own.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "host/close_signals.h"
#include "host/host_event_cases.h"
#include "host/sdl_host.h"
#include "host/window_layout.h"

namespace vexilo::test {
namespace {

TEST(SdlHostEvents, TheHostsTableOfEvents) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    clearCloseRequest();
    Rgb6 palette[16] = {};
    std::vector<uint8_t> pixels(ScreenWidth * ScreenHeight, 1);
    const Frame frame{pixels.data(), palette, false, 1};
    for (const HostEventCase& c : hostEventCases()) {
        SCOPED_TRACE(c.label);
        SdlHost host;
        if (!host.pointerAvailable()) GTEST_SKIP() << "SDL video does not start: " << SDL_GetError();
        host.openDisplay();
        host.wait(frame, 0);
        SDL_Window* window = SDL_GetWindowFromID(1);
        ASSERT_NE(window, nullptr);
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        const WindowLayout layout = windowLayout(w, h);
        // The window pixel at the middle of a screen pixel.
        struct Pixel {
            int x, y;
        };
        auto at = [&](int sx, int sy) {
            return Pixel{layout.x + (2 * sx + 1) * layout.width / (2 * ScreenWidth),
                         layout.y + (2 * sy + 1) * layout.height / (2 * ScreenHeight)};
        };
        for (const HostEvent& e : c.events) {
            SDL_Event s{};
            switch (e.kind) {
            case HostEvent::Text:
                s.type = SDL_TEXTINPUT;
                s.text.text[0] = static_cast<char>(e.a);
                break;
            case HostEvent::Motion:
                s.type = SDL_MOUSEMOTION;
                s.motion.x = at(e.a, e.b).x;
                s.motion.y = at(e.a, e.b).y;
                break;
            case HostEvent::Press:
            case HostEvent::Release:
                s.type = e.kind == HostEvent::Press ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
                s.button.button = e.a == 1 ? SDL_BUTTON_LEFT : e.a == 2 ? SDL_BUTTON_RIGHT : SDL_BUTTON_MIDDLE;
                s.button.x = at(e.b, e.c).x;
                s.button.y = at(e.b, e.c).y;
                break;
            case HostEvent::Wheel:
                s.type = SDL_MOUSEWHEEL;
                s.wheel.y = -e.a;  // SDL counts notches away from the user
                break;
            }
            ASSERT_EQ(SDL_PushEvent(&s), 1);
        }
        host.wait(frame, 0);  // the host takes everything in at once
        expectReadings(host.input(), c);
        host.closeDisplay();
    }
}

}  // namespace
}  // namespace vexilo::test
