#include "ui/input_poll.h"

#include "ui/graph/graph.h"
#include "ui/host_link.h"

namespace vexilo {
namespace {

// How long a waiting point may block. Only a held button makes time matter
// to the program (its command repeats), so with none held the host may sleep
// until input arrives, waking rarely; a present held back by the frame-rate
// limit shortens the wait in the host.
constexpr int HeldButtonWaitMs = 10;
constexpr int IdleWaitMs = 250;

struct PollMemory {
    bool valid = false;
    uint64_t version = 0;
    bool cursor = false;
    uint64_t serial = 0;
    uint64_t lastPumpMs = 0;
    bool pumped = false;
};

PollMemory memory;
bool readFirst = false;
bool cursorShown = false;
int busyScopes = 0;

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

void pumpAtMostOnceAMs(Host& h) {
    uint64_t now = h.nowMs();
    if (!memory.pumped || now != memory.lastPumpMs) {
        memory.pumped = true;
        memory.lastPumpMs = now;
        h.pump();
    }
}

}  // namespace

void pollInput() {
    if (!hostAttached()) return;
    Host& h = host();
    if (readFirst) {
        readFirst = false;
        memory.valid = false;
        notePresses(h.mouse);
        memory.serial = h.inputSerial;
        return;
    }
    if (busyScopes > 0) {
        // The screen is not looked at, and the first poll after the scope
        // starts the comparison afresh.
        memory.valid = false;
        pumpAtMostOnceAMs(h);
        notePresses(h.mouse);
        memory.serial = h.inputSerial;
        return;
    }
    uint64_t version = graph::contentVersion();
    // Keys left in the queue do not count: a loop that reads only the mouse
    // (the editor) must still wait while a typed key sits unread.
    bool waiting = memory.valid && version == memory.version && cursorShown == memory.cursor &&
                   h.inputSerial == memory.serial;
    memory.valid = true;
    memory.version = version;
    memory.cursor = cursorShown;
    if (waiting) {
        h.wait(graph::frame(cursorShown), h.mouse.buttons ? HeldButtonWaitMs : IdleWaitMs);
    } else {
        pumpAtMostOnceAMs(h);
    }
    notePresses(h.mouse);
    // What arrived in this poll is seen by the caller right after it returns.
    memory.serial = h.inputSerial;
}

void readBeforeNextPump() { readFirst = true; }

void resetInputPoll() {
    memory = PollMemory{};
    readFirst = false;
    buttonsSeen = 0;
    heldFromBefore = 0;
    presses = {};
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
