// Every keyboard or mouse query passes through pollInput, which decides
// whether the program is waiting (nothing new arrived and the screen is as
// it was at the previous poll: present and block in the host) or busy
// (drawing between polls: take events at most once a millisecond, never block).
#pragma once

#include <cstdint>

namespace vexilo {

void pollInput();
// Forget the previous poll, so the next one is busy (a new host, a test).
void resetInputPoll();
// The next poll takes no events: it only lets the caller read what the host
// took in outside a poll (during a Delay). The poll after it is busy.
void readBeforeNextPump();

// While one of these lives every poll is busy whatever the screen shows:
// events at most once a host millisecond, no wait, no screen compare. For
// polls between drawing steps (the interruptible grid redraw), which would
// otherwise block at every step that repaints the pixels already shown.
class BusyPolls {
public:
    BusyPolls();
    ~BusyPolls();
    BusyPolls(const BusyPolls&) = delete;
    BusyPolls& operator=(const BusyPolls&) = delete;
};

// Mouse buttons that went down at any poll, keyboard polls included, kept
// until taken, with the pointer where the last of them went down.
struct PolledPress {
    uint16_t buttons = 0;
    uint16_t x = 0, y = 0;
};
const PolledPress& polledPresses();
PolledPress takePolledPresses();
// Drops what was kept; a button down now counts again once released.
void forgetPolledPresses();
// The buttons down at forgetPolledPresses that no poll has seen up since.
uint16_t heldSinceForget();

// Whether the mouse cursor is shown; the host composites it at present time.
void setCursorVisible(bool visible);
bool cursorVisible();

}  // namespace vexilo
