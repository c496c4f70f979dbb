#include "host/sdl_x11_wait.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>

namespace vexilo {

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

using EventsQueued = int (*)(Display*, int);
using ConnectionNumber = int (*)(Display*);

EventsQueued eventsQueued = nullptr;
ConnectionNumber connectionNumber = nullptr;

bool loadXlib() {
    if (eventsQueued && connectionNumber) return true;
    void* xlib = SDL_LoadObject("libX11.so.6");
    if (!xlib) return false;
    // The library stays loaded: SDL holds it too.
    eventsQueued = reinterpret_cast<EventsQueued>(SDL_LoadFunction(xlib, "XEventsQueued"));
    connectionNumber = reinterpret_cast<ConnectionNumber>(SDL_LoadFunction(xlib, "XConnectionNumber"));
    return eventsQueued && connectionNumber;
}

}  // namespace

bool X11InputWait::attach(SDL_Window* window) {
    detach();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    if (!info.info.x11.display || !loadXlib()) return false;
    display_ = info.info.x11.display;
    fd_ = connectionNumber(static_cast<Display*>(display_));
    return fd_ >= 0;
}

bool X11InputWait::wait(int timeoutMs, bool drained) {
    // Our requests (a present) must reach the server before we sleep, and
    // events Xlib read while waiting for a reply would never make the
    // socket readable again. A pump ends with both done.
    if (!drained && eventsQueued(static_cast<Display*>(display_), QueuedAfterFlush) > 0) return true;
    pollfd p{fd_, POLLIN, 0};
    // A signal (a close request) ends the wait early, as it should.
    return poll(&p, 1, timeoutMs) != 0;
}

#else

bool X11InputWait::attach(SDL_Window*) { return false; }
bool X11InputWait::wait(int, bool) { return true; }

#endif

void X11InputWait::detach() {
    display_ = nullptr;
    fd_ = -1;
}

}  // namespace vexilo
