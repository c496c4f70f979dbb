// What an X11 desktop offers besides the window itself: whether a window
// manager runs (without one nobody acts on a fullscreen request, so the host
// covers the screen itself), and raising another process's window. Elsewhere
// (another video driver, no Xlib) each does nothing and says so. Xlib is
// found in the process or loaded, never linked.
#pragma once

#include <functional>

struct SDL_Window;

namespace vexilo {

// Whether the window is on an X server with no window manager that follows
// the desktop conventions (_NET_SUPPORTING_WM_CHECK); false on other drivers.
bool x11LacksWindowManager(SDL_Window* window);

// Asks the window manager of $DISPLAY to raise and focus the first managed
// window whose process (_NET_WM_PID) ours(pid) accepts. False when there is
// no such window, no window manager that takes the request, or no X11.
bool x11ActivateWindowOf(const std::function<bool(long pid)>& ours);

}  // namespace vexilo
