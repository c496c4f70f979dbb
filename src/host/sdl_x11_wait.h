// Waiting for input on X11 straight on the display connection. SDL's own
// wait pumps its event loop three times a wake-up, every pump asking Xlib
// again whether anything came: at 100 pointer motions a second that was
// most of what a moving pointer cost. Here a wake-up costs one check of
// Xlib's queue, one poll and the one pump that takes the events in.
// Elsewhere (another video driver, no Xlib) it does nothing, and the
// caller waits through SDL. Xlib is found in the process, never linked.
#pragma once

struct SDL_Window;

namespace vexilo {

class X11InputWait {
public:
    // Whether waits can go through the window's X connection.
    bool attach(SDL_Window* window);
    void detach();
    bool attached() const { return fd_ >= 0; }
    // Blocks until the server has something for us, a close request or
    // another signal comes, or timeoutMs pass (never, when < 0). True when
    // input may be there (the caller pumps);
    // false on a plain time-out. Unless drained (nothing used the
    // connection since a pump emptied Xlib's queue), first sends what Xlib
    // holds back and looks at what it has read already.
    bool wait(int timeoutMs, bool drained);

private:
    void* display_ = nullptr;
    int fd_ = -1;
};

}  // namespace vexilo
