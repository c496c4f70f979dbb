// Every keyboard or mouse query passes through pollInput, which decides
// whether the program is waiting (present and block in the host) or busy
// (acting or drawing between polls: take events, never block), and tells
// the host's input whether a mouse loop is reading what comes.
#pragma once

#include <cstdint>

namespace vexilo {

void pollInput();
// Forget every poll and wait, so the next poll is busy (a new host, a test).
void resetInputPoll();

// Who reads what comes in while a wait or busy scope lives: only keys (a
// prompt, a key wait, a command), or the mouse too (the main screen's and
// the editor's loops, the main screen's redraw). A press and its release
// that both come while no mouse loop reads are not seen; keys always are.
enum class Watch : uint8_t { Keys, Mouse };
// Whether the innermost wait or busy scope reads the mouse.
bool watchingMouse();

// One of the program's waits for input (the main screen's, the editor's, a
// key read): each pass of its loop begins with pass(). A poll of the pass is
// a waiting point when nothing new has arrived, nothing waits to be read
// and the screen and cursor are as they were when the pass began:
// everything taken in before has been acted on. At most one poll a pass
// waits, so the program looks at what the wait brought before it waits
// again. Polls outside a pass are always busy. A wait inside another ends
// the outer pass.
class InputWait {
public:
    explicit InputWait(Watch watch = Watch::Keys);
    ~InputWait();
    InputWait(const InputWait&) = delete;
    InputWait& operator=(const InputWait&) = delete;
    void pass();

private:
    Watch outer_;
};

// Something timed of the program falls due at this host time (a held
// button's next repeat): the next waiting point sleeps no longer than that.
// Asked again on every pass that still needs it. With nothing due a wait
// blocks until input or a close request comes.
void wakeBy(uint64_t hostMs);

// While one of these lives every poll is busy, in a wait or not: for polls
// between drawing steps (the interruptible grid redraw).
class BusyPolls {
public:
    explicit BusyPolls(Watch watch = Watch::Keys);
    ~BusyPolls();
    BusyPolls(const BusyPolls&) = delete;
    BusyPolls& operator=(const BusyPolls&) = delete;

private:
    Watch outer_;
};

// Whether the mouse cursor is shown; the host composites it at present time.
void setCursorVisible(bool visible);
bool cursorVisible();

}  // namespace vexilo
