#include "host/script_host.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "host/close_signals.h"
#include "host/png_snapshot.h"

namespace vexilo {

ScriptHost::ScriptHost(const std::string& path, Options options) : options_(std::move(options)) {
    start(readScriptFile(path));
}

ScriptHost::ScriptHost(Text text, Options options) : options_(std::move(options)) { start(std::string(text.script)); }

// Defined here because Reader is only declared in the header, and unique_ptr needs the complete
// type to delete it.
ScriptHost::~ScriptHost() = default;

// Every line is checked before the program takes the first step, and every
// snapshot's place.
void ScriptHost::start(std::string script) {
    reader_ = std::make_unique<ScriptReader>(std::move(script), options_.rules);
    Step step;
    while (reader_->next(step)) {
        ++stepCount_;
        if (step.op == Op::Snap) checkSnapshot(step);
    }
    reader_->rewind();
    mouseAbsent_ = reader_->mouseAbsent();
}

// A snapshot whose place cannot be had, or that would replace a file that
// is there now, stops the script before it runs.
void ScriptHost::checkSnapshot(const Step& step) {
    SnapshotTarget target;
    int code = snapshotRoot_.find(step.bytes, target);
    if (code == 0 && target.exists() && !options_.overwriteSnapshots) code = EEXIST;
    if (code != 0) throw ScriptError(step.line, "snapshot " + step.bytes + ": " + snapshotProblem(code));
    snapSteps_.push_back({step.line, step.bytes, {}});
}

const ScriptHost::Step* ScriptHost::peek() {
    if (peeked_) return &*peeked_;
    Step step;
    if (!reader_->next(step)) return nullptr;
    peeked_ = std::move(step);
    return &*peeked_;
}

void ScriptHost::take() {
    peeked_.reset();
    ++stepsTaken_;
}

void ScriptHost::checkClosed() {
    if (closeRequested()) closed_ = true;
    if (closed_) throw HostClosed{};
}

// A busy poll or the end of a Delay: steps meant for this one come now.
void ScriptHost::atBusyPoll(const Frame* frame) {
    ++busyPolls_;
    const Step* step = peek();
    if (step && step->poll == busyPolls_) applyGroup(frame);
}

void ScriptHost::pump() {
    checkClosed();
    atBusyPoll(nullptr);
}

void ScriptHost::wait(const Frame& frame, int) {
    checkClosed();
    busyPolls_ = 0;
    if (pendingRelease_ != 0) {
        const PointerPosition at = input_.pointer();
        input_.applyButton(pendingRelease_, false, at.x, at.y);
        pendingRelease_ = 0;
        return;
    }
    if (!pendingKeys_.empty()) {
        // A program that read nothing since would lose them on a real
        // keyboard too: then the rest is dropped and the script goes on.
        size_t pushed = pushKeys(pendingKeys_);
        std::string rest = pushed == 0 ? std::string() : pendingKeys_.substr(pushed);
        pendingKeys_ = std::move(rest);
        if (pushed > 0) return;
    }
    if (holding_) {
        if (clockMs_ < holdEndMs_) ++clockMs_;
        if (clockMs_ >= holdEndMs_) {
            holding_ = false;
            take();
        }
        return;
    }
    if (idleLeft_ > 0) {
        if (--idleLeft_ == 0) take();
        return;
    }
    const Step* step = peek();
    if (!step) {
        closed_ = true;
        throw HostClosed{};
    }
    if (step->poll > 0) {
        // The run this script was made from looked again before it waited;
        // this one did not, so from here on it would be another run.
        strayLine_ = step->line;
        closed_ = true;
        throw HostClosed{};
    }
    if (step->op == Op::Hold) {
        holding_ = true;
        holdEndMs_ = clockMs_ + step->ms;
        wait(frame, 0);
        return;
    }
    if (step->op == Op::Idle) {
        idleLeft_ = step->ms;
        wait(frame, 0);
        return;
    }
    applyGroup(&frame);
}

void ScriptHost::applyGroup(const Frame* frame) {
    // Copied because take destroys the step that peek points to. Taking comes before applying, so
    // a close step, which throws from apply, is no longer counted as left.
    Step step = *peek();
    take();
    apply(step, frame);
    // Stops at the first step without '+', which stays in peeked_ for a later point.
    for (const Step* next = peek(); next && next->together; next = peek()) {
        step = *next;
        take();
        apply(step, frame);
    }
}

void ScriptHost::apply(const Step& step, const Frame* frame) {
    const PointerPosition at = input_.pointer();
    switch (step.op) {
    case Op::Keys: {
        size_t pushed = pushKeys(step.bytes);
        pendingKeys_ = step.bytes.substr(pushed);
        break;
    }
    case Op::Move: input_.applyMotion(step.x, step.y); break;
    case Op::Click:
        input_.applyButton(step.button, true, step.x, step.y);
        pendingRelease_ = step.button;
        break;
    // A press and its release in one point are a click: the input keeps
    // both, in order, for the program's readings.
    case Op::Press: input_.applyButton(step.button, true, at.x, at.y); break;
    case Op::Release: input_.applyButton(step.button, false, at.x, at.y); break;
    case Op::Clock:
        // Never back: the tone log's durations count on it.
        if (step.ms > clockMs_) clockMs_ = step.ms;
        break;
    case Op::Snap:
        if (frame) snap(step, *frame);
        break;
    case Op::Wheel: input_.applyWheel(step.notches); break;
    case Op::Title:
        if (title_ != step.bytes) titleMismatches_.push_back({step.line, step.bytes, title_});
        break;
    case Op::Close:
        closed_ = true;
        throw HostClosed{};
    case Op::Hold:
    case Op::Idle:
        break;
    }
}

// Resolved again: the file system may have changed since the check. A file
// that came meanwhile stays, unless an earlier snapshot of this run made it.
void ScriptHost::snap(const Step& step, const Frame& frame) {
    SnapshotTarget target;
    int code = snapshotRoot_.find(step.bytes, target);
    if (code == 0) {
        const bool replace = options_.overwriteSnapshots || ownSnapshots_.count({target.device(), target.inode()}) > 0;
        code = writePngSnapshot(target.hostName(), frame,
                                replace ? SnapshotWrite::Replace : SnapshotWrite::NewOnly);
    }
    if (code == 0 && target.look() == 0 && target.exists()) ownSnapshots_.insert({target.device(), target.inode()});
    if (code != 0) failedSnapshots_.push_back({step.line, step.bytes, snapshotProblem(code)});
}

// As many codes as the keyboard buffer takes; an extended pair (a step of
// its own) goes in whole or not at all.
size_t ScriptHost::pushKeys(std::string_view codes) {
    if (codes.size() == 2 && codes[0] == '\0') return input_.applyExtendedKey(static_cast<uint8_t>(codes[1])) ? 2 : 0;
    size_t pushed = 0;
    while (pushed < codes.size() && input_.applyKey(static_cast<uint8_t>(codes[pushed]))) ++pushed;
    return pushed;
}

void ScriptHost::delay(const Frame& frame, int ms) {
    checkClosed();
    // The clock moves before the poll is counted, so steps applied at this delay see the time at
    // its end. A delay of 0 or less leaves the clock alone but still counts as a busy poll.
    if (ms > 0) clockMs_ += static_cast<uint64_t>(ms);
    atBusyPoll(&frame);
}

void ScriptHost::warpPointer(uint16_t x, uint16_t y) { input_.warp(x, y); }

void ScriptHost::tone(unsigned hz) {
    // Ends the tone before it, so entries never overlap: 440 Hz at 100 ms followed by 880 Hz at
    // 150 ms logs the first with a duration of 50. A frequency of 0 only silences.
    silence();
    if (hz == 0) return;
    tones_.push_back({clockMs_, hz, 0});
    sounding_ = true;
}

void ScriptHost::silence() {
    if (!sounding_) return;
    // sounding_ is set only after an entry is pushed, so back() is valid here and is the tone
    // still open.
    tones_.back().durationMs = clockMs_ - tones_.back().startMs;
    sounding_ = false;
}

std::vector<ToneEntry> ScriptHost::tones() const {
    std::vector<ToneEntry> out = tones_;
    // Only the copy gets a duration; the tone itself goes on sounding.
    if (sounding_) out.back().durationMs = clockMs_ - out.back().startMs;
    return out;
}

bool ScriptHost::writeToneLog(const std::string& path) const {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file) return false;
    bool ok = true;
    for (const ToneEntry& t : tones())
        if (std::fprintf(file, "%llu %u %llu\n", static_cast<unsigned long long>(t.startMs), t.hz,
                         static_cast<unsigned long long>(t.durationMs)) < 0)
            ok = false;
    // Output is buffered, so a full disk may show only at the flush or the close; both are
    // checked, and the file is closed even after an earlier failure.
    if (std::fflush(file) != 0 || std::ferror(file)) ok = false;
    if (std::fclose(file) != 0) ok = false;
    return ok;
}

}  // namespace vexilo
