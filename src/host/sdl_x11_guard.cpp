#include "host/sdl_x11_guard.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include "host/close_signals.h"

namespace vexilo {

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

using ErrorHandler = int (*)(Display*, XErrorEvent*);
using SetErrorHandler = ErrorHandler (*)(ErrorHandler);
using Sync = int (*)(Display*, Bool);

ErrorHandler previousHandler = nullptr;
Sync syncDisplay = nullptr;
bool handlerInstalled = false;
Display* guardedDisplay = nullptr;
Window guardedWindow = 0;
// The window we destroyed ourselves: a request SDL still had queued for it
// (a wake-up event sent to it) fails harmlessly after the fact.
Window retiredWindow = 0;
bool windowLost = false;

int onXError(Display* display, XErrorEvent* error) {
    const bool aboutOurWindow = guardedWindow != 0 && error->resourceid == guardedWindow &&
                                (error->error_code == BadWindow || error->error_code == BadDrawable);
    if (aboutOurWindow) {
        windowLost = true;
        requestClose();
        return 0;
    }
    const bool aboutRetiredWindow = retiredWindow != 0 && error->resourceid == retiredWindow &&
                                    (error->error_code == BadWindow || error->error_code == BadDrawable);
    if (aboutRetiredWindow) return 0;
    // Once the window is gone, the shutdown's own requests on what hung on
    // it (its surface, its input context) fail too; none of that matters.
    if (windowLost) return 0;
    return previousHandler ? previousHandler(display, error) : 0;
}

// Installed after SDL's own handler, so that one stays behind ours.
void installHandler() {
    if (handlerInstalled) return;
    void* xlib = SDL_LoadObject("libX11.so.6");
    if (!xlib) return;
    auto setHandler = reinterpret_cast<SetErrorHandler>(SDL_LoadFunction(xlib, "XSetErrorHandler"));
    syncDisplay = reinterpret_cast<Sync>(SDL_LoadFunction(xlib, "XSync"));
    if (!setHandler || !syncDisplay) return;
    previousHandler = setHandler(onXError);
    handlerInstalled = true;  // the library stays loaded: SDL holds it too
}

}  // namespace

void guardX11Window(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    installHandler();
    if (!handlerInstalled) return;
    guardedDisplay = info.info.x11.display;
    guardedWindow = info.info.x11.window;
}

void releaseX11Window() {
    if (guardedWindow == 0) return;
    // The errors of destroying a lost window come back later, when SDL may
    // have put Xlib's handler back: take them in while ours is there.
    if (windowLost) {
        syncDisplay(guardedDisplay, False);
    } else {
        retiredWindow = guardedWindow;
        guardedWindow = 0;
    }
}

bool x11WindowLost() { return windowLost; }

#else

void guardX11Window(SDL_Window*) {}
void releaseX11Window() {}
bool x11WindowLost() { return false; }

#endif

}  // namespace vexilo
