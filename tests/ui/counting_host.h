// A host for the ui tests: counts how it is called and lets a test act at
// each wait or pump (deliver a key, release a button).
#pragma once

#include <functional>
#include <vector>

#include "host/host.h"
#include "ui/graph/graph.h"
#include "ui/host_link.h"
#include "ui/input_poll.h"

namespace vexilo {

class CountingHost : public Host {
public:
    bool pointerAvailable() override { return pointer; }
    void openDisplay() override {}
    void closeDisplay() override {}
    void pump() override {
        ++pumps;
        if (onPump) onPump();
    }
    void wait(const Frame& frame, int maxMs) override {
        ++waits;
        lastWaitMs = maxMs;
        lastFrameCursor = frame.cursorVisible;
        if (onWait) onWait();
    }
    void delay(const Frame& frame, int ms) override {
        delays.push_back(ms);
        lastFrameCursor = frame.cursorVisible;
        clock += static_cast<uint64_t>(ms);
    }
    uint64_t nowMs() override { return clock; }
    void warpPointer(uint16_t x, uint16_t y) override {
        input_.warp(x, y);
        ++warps;
    }
    void tone(unsigned hz) override { calls.push_back(static_cast<int>(hz)); }
    void silence() override { calls.push_back(-1); }

    bool pointer = true;
    int pumps = 0, waits = 0, warps = 0;
    int lastWaitMs = -1;
    bool lastFrameCursor = false;
    uint64_t clock = 0;
    std::vector<int> delays;
    std::vector<int> calls;  // tone hz, -1 for silence
    std::function<void()> onWait;
    std::function<void()> onPump;
};

// Each test starts from a clean screen, a fresh poll memory and this host.
struct AttachedHost {
    AttachedHost() {
        graph::reset();
        resetInputPoll();
        setCursorVisible(false);
        attachHost(host);
    }
    ~AttachedHost() {
        detachHost();
        resetInputPoll();
        setCursorVisible(false);
    }
    CountingHost host;
};

}  // namespace vexilo
