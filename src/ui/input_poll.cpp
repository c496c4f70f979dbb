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
bool cursorShown = false;

}  // namespace

void pollInput() {
    if (!hostAttached()) return;
    Host& h = host();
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
        uint64_t now = h.nowMs();
        if (!memory.pumped || now != memory.lastPumpMs) {
            memory.pumped = true;
            memory.lastPumpMs = now;
            h.pump();
        }
    }
    // What arrived in this poll is seen by the caller right after it returns.
    memory.serial = h.inputSerial;
}

void resetInputPoll() { memory = PollMemory{}; }

void setCursorVisible(bool visible) { cursorShown = visible; }
bool cursorVisible() { return cursorShown; }

}  // namespace vexilo
