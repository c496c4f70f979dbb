#include "ui/input_poll.h"

#include <algorithm>

#include "ui/graph/graph.h"
#include "ui/host_link.h"

namespace vexilo {
namespace {

// What the current pass of a wait began with.
struct Pass {
    bool open = false;
    bool waited = false;
    uint64_t version = 0;
    uint64_t serial = 0;
    bool cursor = false;
};

Pass current;
int busyScopes = 0;
Watch watching = Watch::Keys;
bool cursorShown = false;
bool wakeSet = false;
uint64_t wakeMs = 0;

bool atWaitingPoint(Host& h) {
    // The cheap comparisons first: the screen's is a copy compare when it
    // was drawn on.
    const HostInput& in = h.input();
    return busyScopes == 0 && current.open && !current.waited && in.serial() == current.serial &&
           !in.pending() && cursorShown == current.cursor && graph::contentVersion() == current.version;
}

// -1: nothing timed is due, the wait ends only for input or a close request.
int waitLimitMs(Host& h) {
    if (!wakeSet) return -1;
    wakeSet = false;
    const uint64_t now = h.nowMs();
    return wakeMs <= now ? 0 : static_cast<int>(std::min<uint64_t>(60000, wakeMs - now));
}

}  // namespace

void pollInput() {
    if (!hostAttached()) return;
    Host& h = host();
    // What this call takes in is for the loop that reads, if one does.
    h.input().setWatched(watchingMouse());
    if (atWaitingPoint(h)) {
        current.waited = true;
        h.wait(graph::frame(cursorShown), waitLimitMs(h));
    } else {
        h.pump();
    }
    h.input().setWatched(true);
}

void resetInputPoll() {
    current = Pass{};
    wakeSet = false;
    watching = Watch::Keys;
}

bool watchingMouse() { return watching == Watch::Mouse; }

// A wait begun inside another's pass, or ended, leaves no pass open: the
// outer loop's next poll must not count as waiting on what it has not seen.
InputWait::InputWait(Watch watch) : outer_(watching) {
    current.open = false;
    watching = watch;
}

InputWait::~InputWait() {
    current.open = false;
    watching = outer_;
}

void InputWait::pass() {
    if (!hostAttached()) return;
    current = {true, false, graph::contentVersion(), host().input().serial(), cursorShown};
}

void wakeBy(uint64_t hostMs) {
    if (!wakeSet || hostMs < wakeMs) wakeMs = hostMs;
    wakeSet = true;
}

BusyPolls::BusyPolls(Watch watch) : outer_(watching) {
    ++busyScopes;
    watching = watch;
}

BusyPolls::~BusyPolls() {
    --busyScopes;
    watching = outer_;
}

void setCursorVisible(bool visible) { cursorShown = visible; }
bool cursorVisible() { return cursorShown; }

}  // namespace vexilo
