// Repeat timing for a held mouse button, like a typematic key: once at the
// press, again after 500 ms, then every 100 ms. Driven by the host clock.
#pragma once

#include <cstdint>

namespace vexilo {

class Typematic {
public:
    static constexpr uint64_t FirstDelayMs = 500;
    static constexpr uint64_t RepeatMs = 100;

    // Call on every pass with whether the button is held; true when its
    // command is due on this pass.
    bool due(bool held, uint64_t nowMs);
    // On the host's clock; while held, the next waiting point sleeps no
    // longer than the next repeat.
    bool due(bool held);
    void reset() { held_ = false; }

private:
    bool held_ = false;
    uint64_t nextMs_ = 0;
};

}  // namespace vexilo
