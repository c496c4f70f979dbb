#include "ui/input_poll.h"

#include <algorithm>

#include "ui/button_tracker.h"
#include "ui/graph/graph.h"
#include "ui/host_link.h"

namespace vexilo {
namespace {

// How long a waiting point may block when nothing timed is due: input wakes
// the host at once, so this only bounds how late a close request is seen.
constexpr int IdleWaitMs = 250;

// What the current pass of a wait began with.
struct Pass {
    bool open = false;
    bool waited = false;
    uint64_t version = 0;
    uint64_t serial = 0;
    bool cursor = false;
};

Pass current;
bool readFirst = false;
int busyScopes = 0;
bool cursorShown = false;
bool wakeSet = false;
uint64_t wakeMs = 0;

bool atWaitingPoint(Host& h) {
    // The cheap comparisons first: the screen's is a copy compare when it
    // was drawn on.
    return busyScopes == 0 && current.open && !current.waited && h.inputSerial == current.serial &&
           cursorShown == current.cursor && graph::contentVersion() == current.version;
}

int waitLimitMs(Host& h) {
    if (!wakeSet) return IdleWaitMs;
    wakeSet = false;
    const uint64_t now = h.nowMs();
    return wakeMs <= now ? 0 : static_cast<int>(std::min<uint64_t>(60000, wakeMs - now));
}

}  // namespace

void pollInput() {
    if (!hostAttached()) return;
    Host& h = host();
    if (readFirst) {
        // No host call: the caller reads what a Delay took in.
        readFirst = false;
        current.open = false;
        mouseButtons.note(h.mouse);
        return;
    }
    if (atWaitingPoint(h)) {
        current.waited = true;
        h.wait(graph::frame(cursorShown), waitLimitMs(h));
    } else {
        h.pump();
    }
    mouseButtons.note(h.mouse);
}

void readBeforeNextPump() { readFirst = true; }

void resetInputPoll() {
    current = Pass{};
    readFirst = false;
    wakeSet = false;
    mouseButtons.clearSeen();
}

// A wait begun inside another's pass, or ended, leaves no pass open: the
// outer loop's next poll must not count as waiting on what it has not seen.
InputWait::InputWait() { current.open = false; }
InputWait::~InputWait() { current.open = false; }

void InputWait::pass() {
    if (!hostAttached()) return;
    current = {true, false, graph::contentVersion(), host().inputSerial, cursorShown};
}

void wakeBy(uint64_t hostMs) {
    if (!wakeSet || hostMs < wakeMs) wakeMs = hostMs;
    wakeSet = true;
}

BusyPolls::BusyPolls() { ++busyScopes; }
BusyPolls::~BusyPolls() { --busyScopes; }

void setCursorVisible(bool visible) { cursorShown = visible; }
bool cursorVisible() { return cursorShown; }

}  // namespace vexilo
