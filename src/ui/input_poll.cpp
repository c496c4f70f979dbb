#include "ui/input_poll.h"

#include <algorithm>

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

// Buttons down at the last poll, so that only a change to down is a press.
uint16_t buttonsSeen = 0;
uint16_t heldFromBefore = 0;
PolledPress presses;

void notePresses(const MouseState& m) {
    const auto fresh = static_cast<uint16_t>(m.buttons & ~buttonsSeen);
    buttonsSeen = m.buttons;
    heldFromBefore &= m.buttons;
    if (fresh == 0) return;
    presses.buttons |= fresh;
    presses.x = m.x;
    presses.y = m.y;
}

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
        notePresses(h.mouse);
        return;
    }
    if (atWaitingPoint(h)) {
        current.waited = true;
        h.wait(graph::frame(cursorShown), waitLimitMs(h));
    } else {
        h.pump();
    }
    notePresses(h.mouse);
}

void readBeforeNextPump() { readFirst = true; }

void resetInputPoll() {
    current = Pass{};
    readFirst = false;
    wakeSet = false;
    buttonsSeen = 0;
    heldFromBefore = 0;
    presses = {};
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

const PolledPress& polledPresses() { return presses; }

PolledPress takePolledPresses() {
    PolledPress taken = presses;
    presses = {};
    return taken;
}

void forgetPolledPresses() {
    presses = {};
    buttonsSeen = heldFromBefore = hostAttached() ? host().mouse.buttons : 0;
}

uint16_t heldSinceForget() { return heldFromBefore; }

void setCursorVisible(bool visible) { cursorShown = visible; }
bool cursorVisible() { return cursorShown; }

}  // namespace vexilo
