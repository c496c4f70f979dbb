/*
 * Redraws one line on stderr by returning to its start, for jobs of more than 1000 icons on a
 * terminal.
 */
#include "ico/progress.h"

#include <unistd.h>

#include <cstdio>

namespace vexilo {

namespace {
constexpr int64_t ProgressThreshold = 1000;
}

Progress::Progress(std::string label, int64_t total)
    : label_(std::move(label)), total_(total), active_(total > ProgressThreshold && ::isatty(2)) {}

void Progress::step(int64_t done) {
    if (!active_) return;
    int percent = static_cast<int>(done * 100 / total_);
    // Draws once per percentage: of 5000 icons, steps 50 to 99 all give 1.
    if (percent == shown_) return;
    shown_ = percent;
    std::fprintf(stderr, "\rvexilo-ico: %s: %lld/%lld icons (%d%%)", label_.c_str(), static_cast<long long>(done),
                 static_cast<long long>(total_), percent);
    std::fflush(stderr);
}

void Progress::finish() {
    if (active_ && shown_ >= 0) std::fputs("\r\033[K", stderr);
    // Makes the destructor's second call harmless.
    active_ = false;
}

}  // namespace vexilo
