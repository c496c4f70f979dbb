#include "host/session_recorder.h"

#include <algorithm>

#include <cerrno>

namespace vexilo {
namespace {

bool printable(uint8_t c) { return c >= 33 && c <= 126; }

ScriptStep keysStep(std::string codes) { return {.op = StepOp::Keys, .bytes = std::move(codes)}; }

ScriptStep moveStep(uint16_t x, uint16_t y) { return {.op = StepOp::Move, .x = x, .y = y}; }

}  // namespace

SessionRecorder::SessionRecorder(Host& inner, std::FILE* out, const std::vector<std::string>& header)
    : inner_(inner), out_(out) {
    for (const std::string& line : header) writeLine(scriptCommentLine(line));
    // The rules its replay must follow: without them, a later Vexilo could
    // not tell this recording from one made by earlier rules.
    writeLine(scriptVersionLine());
    startMs_ = inner_.nowMs();
}

SessionRecorder::~SessionRecorder() { finish(); }

bool SessionRecorder::pointerAvailable() {
    const bool available = inner_.pointerAvailable();
    if (!available && !absentWritten_) {
        absentWritten_ = true;
        writeLine(std::string(scriptMouseAbsentLine()));
    }
    return available;
}

void SessionRecorder::finish() {
    writeGroup();
    if (out_ && !writeError_ && std::fflush(out_) != 0) writeError_ = errno ? errno : EIO;
}

// Every call of the program's is a point of the replay: the steps of the
// one before are complete once this one begins.
template <class F>
void SessionRecorder::call(Call kind, F&& f) {
    writeGroup();
    if (kind == Call::Wait) {
        busyCalls_ = 0;
    } else {
        ++busyCalls_;
    }
    groupCall_ = kind;
    groupPoll_ = busyCalls_;
    try {
        f();
    } catch (const HostClosed&) {
        takeFromInner();
        addStep({.op = StepOp::Close});
        writeGroup();
        throw;
    }
    takeFromInner();
}

void SessionRecorder::pump() {
    call(Call::Busy, [&] { inner_.pump(); });
}

void SessionRecorder::wait(const Frame& frame, int maxMs) {
    call(Call::Wait, [&] { inner_.wait(frame, maxMs); });
}

void SessionRecorder::delay(const Frame& frame, int ms) {
    call(Call::Busy, [&] {
        if (ms > 0) replayClockMs_ += static_cast<uint64_t>(ms);
        inner_.delay(frame, ms);
    });
}

// Only a clock the program reads counts; the replay must give it the same.
uint64_t SessionRecorder::nowMs() {
    if (clockMs_ != replayClockMs_) {
        addStep({.op = StepOp::Clock, .ms = clockMs_});
        replayClockMs_ = clockMs_;
    }
    return clockMs_;
}

void SessionRecorder::warpPointer(uint16_t x, uint16_t y) {
    inner_.warpPointer(x, y);
    input_.warp(x, y);
}

// What the inner host took in, in the order it came, fed to the program
// and written as the steps that feed a replay the same.
void SessionRecorder::takeFromInner() {
    const uint64_t now = inner_.nowMs();
    clockMs_ = now >= startMs_ ? now - startMs_ : 0;

    std::string codes;  // keys with nothing between them: one step or a few
    InputEvent e;
    while (inner_.input().takeFed(e)) {
        switch (e.kind) {
        case InputEvent::Key:
            if (input_.applyKey(e.code)) codes.push_back(static_cast<char>(e.code));
            continue;
        case InputEvent::ExtendedKey:
            if (input_.applyExtendedKey(e.code)) codes += std::string{'\0', static_cast<char>(e.code)};
            continue;
        default: break;
        }
        addKeys(codes);
        codes.clear();
        const PointerPosition at = input_.pointer();
        switch (e.kind) {
        case InputEvent::Move: addMove(e.at); break;
        case InputEvent::Press:
        case InputEvent::Release: {
            const bool down = e.kind == InputEvent::Press;
            input_.applyButton(e.button, down, at.x, at.y);
            addStep({.op = down ? StepOp::Press : StepOp::Release, .button = e.button});
            break;
        }
        default: break;
        }
    }
    addKeys(codes);
    // Notches wait in the program's own count until it takes them.
    if (const int32_t notches = inner_.input().takeWheel(); notches != 0) {
        input_.applyWheel(notches);
        addStep({.op = StepOp::Wheel, .notches = notches});
    }
}

// With no button down only where the pointer ends up counts: a move right
// after another replaces it. With one held, every sampled point is the
// stroke's.
void SessionRecorder::addMove(PointerPosition at) {
    const bool held = input_.buttonsHeld() != 0;
    input_.applyMotion(at.x, at.y);
    if (!held && !group_.empty() && group_.back().op == StepOp::Move) {
        group_.back().x = at.x;
        group_.back().y = at.y;
        return;
    }
    addStep(moveStep(at.x, at.y));
}

// Printable runs as one step, other codes a step each. A run keeps no
// blank at its end (a script line loses it); one that would not read back
// as its text (a key's name, the code form) is split after its first code.
void SessionRecorder::addKeys(const std::string& codes) {
    std::string text;
    auto flushText = [&] {
        size_t kept = text.find_last_not_of(' ');
        std::string blanks = kept == std::string::npos ? text : text.substr(kept + 1);
        text.erase(kept == std::string::npos ? 0 : kept + 1);
        if (!text.empty()) {
            if (!keysReadAsText(text)) {
                addStep(keysStep(text.substr(0, 1)));
                if (text.size() > 1) addStep(keysStep(text.substr(1)));
            } else {
                addStep(keysStep(text));
            }
        }
        for (size_t i = 0; i < blanks.size(); ++i) addStep(keysStep(" "));
        text.clear();
    };
    for (size_t i = 0; i < codes.size(); ++i) {
        const auto c = static_cast<uint8_t>(codes[i]);
        if (printable(c) || (c == ' ' && !text.empty())) {
            text.push_back(static_cast<char>(c));
            continue;
        }
        flushText();
        if (c == 0 && i + 1 < codes.size()) {
            addStep(keysStep(codes.substr(i, 2)));
            ++i;
            continue;
        }
        addStep(keysStep(std::string(1, static_cast<char>(c))));
    }
    flushText();
}

// The steps of one point: where it is, then each step, the later ones
// together with the first.
void SessionRecorder::writeGroup() {
    if (group_.empty()) {
        if (groupCall_ == Call::Wait) ++idleWaits_;
        groupCall_ = Call::Busy;  // counted once
        groupPoll_ = 0;
        return;
    }
    // A busy poll counts from the last waiting point, which the idle count
    // includes when nothing came there.
    for (; idleWaits_ > 0; idleWaits_ -= std::min(idleWaits_, MaxIdleWaits))
        writeLine(scriptLine({.op = StepOp::Idle, .ms = std::min(idleWaits_, MaxIdleWaits)}));
    group_[0].poll = groupCall_ == Call::Wait ? 0 : groupPoll_;
    for (size_t i = 1; i < group_.size(); ++i) group_[i].together = true;
    for (const ScriptStep& step : group_) writeLine(scriptLine(step));
    group_.clear();
    groupCall_ = Call::Busy;
    groupPoll_ = 0;
    if (out_ && !writeError_ && std::fflush(out_) != 0) writeError_ = errno ? errno : EIO;
}

void SessionRecorder::writeLine(const std::string& line) {
    if (!out_ || writeError_) return;
    if (std::fputs(line.c_str(), out_) < 0 || std::fputc('\n', out_) < 0) writeError_ = errno ? errno : EIO;
}

}  // namespace vexilo
