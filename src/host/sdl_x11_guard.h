// A window destroyed from outside (another client, a crashed window manager)
// makes every later X request on it fail, and Xlib's default error handler
// ends the process at the first one, before any orderly shutdown. On X11 this
// turns errors about our own window into a close request instead; every
// other error goes to the handler that was there before. Elsewhere it does
// nothing. Xlib is found in the process (SDL uses it), never linked here.
#pragma once

struct SDL_Window;

namespace vexilo {

// Call once the window exists, and release right after destroying it.
void guardX11Window(SDL_Window* window);
void releaseX11Window();

// Whether the guarded window was found destroyed (for tests).
bool x11WindowLost();

}  // namespace vexilo
