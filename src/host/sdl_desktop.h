// What the desktop offers besides the window itself: a message box for
// what nobody would see on a console; and on X11, whether a window manager
// runs (without one nobody acts on a fullscreen request, so the host covers
// the screen itself) and raising another process's window. Elsewhere (another
// video driver, no Xlib) the X11 ones do nothing and say so. Xlib is found
// in the process or loaded, never linked.
#pragma once

#include <functional>
#include <string>

struct SDL_Window;

namespace vexilo {

// Whether the window is on an X server with no window manager that follows
// the desktop conventions (_NET_SUPPORTING_WM_CHECK); false on other drivers.
bool x11LacksWindowManager(SDL_Window* window);

// Asks the window manager of $DISPLAY to raise and focus the first managed
// window whose process (_NET_WM_PID) ours(pid) accepts. False when there is
// no such window, no window manager that takes the request, or no X11.
bool x11ActivateWindowOf(const std::function<bool(long pid)>& ours);

// An error message box with the title and the text, until it is closed;
// false when none can be shown (no display).
bool showErrorBox(const std::string& title, const std::string& text);

}  // namespace vexilo
