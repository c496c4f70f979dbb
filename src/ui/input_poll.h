// Every keyboard or mouse query passes through pollInput, which decides
// whether the program is waiting (present and block in the host) or busy
// (acting or drawing between polls: take events, never block).
#pragma once

#include <cstdint>

namespace vexilo {

void pollInput();
// Forget every poll and wait, so the next poll is busy (a new host, a test).
void resetInputPoll();
// The next poll takes no events: it only lets the caller read what the host
// took in outside a poll (during a Delay). The poll after it is busy.
void readBeforeNextPump();

// One of the program's waits for input (the main screen's, the editor's, a
// key read): each pass of its loop begins with pass(). A poll of the pass is
// a waiting point when nothing new has arrived and the screen and cursor are
// as they were when the pass began: everything taken in before has been
// acted on. At most one poll a pass waits, so the program looks at what the
// wait brought before it waits again. Polls outside a pass are always busy.
// A wait inside another ends the outer pass.
class InputWait {
public:
    InputWait();
    ~InputWait();
    InputWait(const InputWait&) = delete;
    InputWait& operator=(const InputWait&) = delete;
    void pass();
};

// Something timed of the program falls due at this host time (a held
// button's next repeat): the next waiting point sleeps no longer than that.
// Asked again on every pass that still needs it.
void wakeBy(uint64_t hostMs);

// While one of these lives every poll is busy, in a wait or not: for polls
// between drawing steps (the interruptible grid redraw).
class BusyPolls {
public:
    BusyPolls();
    ~BusyPolls();
    BusyPolls(const BusyPolls&) = delete;
    BusyPolls& operator=(const BusyPolls&) = delete;
};

// Whether the mouse cursor is shown; the host composites it at present time.
void setCursorVisible(bool visible);
bool cursorVisible();

}  // namespace vexilo
