#include "host/sdl_x11_wait.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>

#include "host/close_signals.h"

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
    // A close request makes the second readable, so that a wait with no
    // limit (timeoutMs < 0) ends for it too, whichever thread the signal
    // interrupted and whenever it came: one before the pipe was there is
    // seen here.
    const int wake = closeWakeFd();
    if (closeRequested()) return true;
    pollfd p[2] = {{fd_, POLLIN, 0}, {wake, POLLIN, 0}};
    return poll(p, p[1].fd >= 0 ? 2 : 1, timeoutMs) != 0;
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
