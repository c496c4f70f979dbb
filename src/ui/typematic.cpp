#include "ui/typematic.h"

#include "ui/host_link.h"
#include "ui/input_poll.h"

namespace vexilo {

bool Typematic::due(bool held, uint64_t nowMs) {
    if (!held) {
        held_ = false;
        return false;
    }
    if (!held_) {
        held_ = true;
        nextMs_ = nowMs + FirstDelayMs;
        return true;
    }
    if (nowMs < nextMs_) return false;
    // Catch up without a burst when the program was busy past several ticks.
    while (nextMs_ <= nowMs) nextMs_ += RepeatMs;
    return true;
}

bool Typematic::due(bool held) {
    const bool now = due(held, host().nowMs());
    // The wait that follows sleeps until the next repeat, not on a tick.
    if (held_) wakeBy(nextMs_);
    return now;
}

}  // namespace vexilo
