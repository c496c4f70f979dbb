// A window destroyed by another X client must end in a close request, not in
// Xlib's default error handler ending the process. Runs on a private Xvfb;
// the host runs in a child process, so that its X connection and SDL state
// never meet the other tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <SDL.h>
#include <X11/Xlib.h>

#include "host/close_signals.h"
#include "host/sdl_host.h"
#include "host/sdl_x11_guard.h"
#include "private_x_server.h"

namespace vexilo {
namespace {

enum ChildResult { Closed = 0, NoVideo = 3, NoHostClosed = 4, NotSeenAsLost = 5, WindowNotFound = 6 };

void expectChildClosesCleanly(int (*body)()) {
    // 1 is Xlib's default error handler ending the process; 3 SDL failing
    // on a server that runs; 6 the window never found by its title.
    expectChildOnPrivateX(body, Closed);
}

int runHostWhoseWindowIsDestroyed() {
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    clearCloseRequest();
    std::vector<uint8_t> pixels(ScreenWidth * ScreenHeight, 1);
    Rgb6 palette[16] = {};
    Frame frame{pixels.data(), palette, true, 1};
    bool closed = false;
    {
        SdlHost host;
        if (!host.displayAvailable() || (host.openDisplay(), !host.displayOpen())) {
            std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
            return NoVideo;
        }
        for (int i = 0; i < 10; ++i) host.wait(frame, 10);
        unsigned long id = findVexiloWindow();
        if (id == 0) return WindowNotFound;
        std::string close = "xdotool windowclose " + std::to_string(id) + " >/dev/null 2>&1";
        if (std::system(close.c_str()) != 0) return WindowNotFound;
        try {
            for (int i = 0; i < 500; ++i) {
                ++frame.version;  // keep presenting into the window that is gone
                host.wait(frame, 10);
            }
        } catch (const HostClosed&) {
            closed = true;
        }
        host.closeDisplay();
    }
    if (!closed) return NoHostClosed;
    return x11WindowLost() ? Closed : NotSeenAsLost;
}

// After the program closed its own window, a request still queued for it
// (SDL's wake-up event) fails with BadWindow; that must not end the process.
int runHostThatSendsToItsClosedWindow() {
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    clearCloseRequest();
    void* xlib = SDL_LoadObject("libX11.so.6");
    auto openDisplay = reinterpret_cast<Display* (*)(const char*)>(SDL_LoadFunction(xlib, "XOpenDisplay"));
    auto sendEvent = reinterpret_cast<Status (*)(Display*, Window, Bool, long, XEvent*)>(SDL_LoadFunction(xlib, "XSendEvent"));
    auto sync = reinterpret_cast<int (*)(Display*, Bool)>(SDL_LoadFunction(xlib, "XSync"));
    if (!openDisplay || !sendEvent || !sync) return NoVideo;
    std::vector<uint8_t> pixels(ScreenWidth * ScreenHeight, 1);
    Rgb6 palette[16] = {};
    Frame frame{pixels.data(), palette, false, 1};
    SdlHost host;
    if (!host.displayAvailable() || (host.openDisplay(), !host.displayOpen())) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return NoVideo;
    }
    host.wait(frame, 10);
    unsigned long id = findVexiloWindow();
    if (id == 0) return WindowNotFound;
    host.closeDisplay();
    Display* other = openDisplay(nullptr);
    if (!other) return NoVideo;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = id;
    event.xclient.format = 32;
    sendEvent(other, id, False, 0, &event);
    sync(other, False);  // the BadWindow arrives here
    return closeRequested() ? NoHostClosed : Closed;
}

TEST(SdlLostWindow, ARequestForTheWindowClosedAtQuitIsHarmless) {
    expectChildClosesCleanly(runHostThatSendsToItsClosedWindow);
}

TEST(SdlLostWindow, AWindowDestroyedFromOutsideIsACloseRequest) {
    expectChildClosesCleanly(runHostWhoseWindowIsDestroyed);
}

}  // namespace
}  // namespace vexilo
