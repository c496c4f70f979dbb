#include "host/host_input.h"

#include <algorithm>
#include <limits>

#include "host/host.h"

namespace vexilo {
namespace {

bool oneButton(uint16_t bit) { return bit == 1 || bit == 2 || bit == 4; }

PointerPosition onScreen(uint16_t x, uint16_t y) {
    return {std::min<uint16_t>(x, ScreenWidth - 1), std::min<uint16_t>(y, ScreenHeight - 1)};
}

InputEvent event(InputEvent::Kind kind, uint8_t code, uint16_t button, PointerPosition at) {
    InputEvent e;
    e.kind = kind;
    e.code = code;
    e.button = button;
    e.at = at;
    return e;
}

unsigned codesOf(const InputEvent& e) {
    if (e.kind == InputEvent::Key) return 1;
    if (e.kind == InputEvent::ExtendedKey) return 2;
    return 0;
}

}  // namespace

bool HostInput::applyKey(uint8_t code) {
    if (keyCodesTyped() + 1 > KeyQueue::Capacity) return false;
    push(event(InputEvent::Key, code, 0, {}));
    return true;
}

bool HostInput::applyExtendedKey(uint8_t scan) {
    if (keyCodesTyped() + 2 > KeyQueue::Capacity) return false;
    push(event(InputEvent::ExtendedKey, scan, 0, {}));
    return true;
}

void HostInput::applyMotion(uint16_t x, uint16_t y) {
    const PointerPosition at = onScreen(x, y);
    if (at == fed_) return;
    pushMove(at);
}

void HostInput::pushMove(PointerPosition at) {
    fed_ = at;
    // With no button down a move is a jump: only where the pointer ends up
    // counts, so the one before it need not wait.
    if (fedButtons_ == 0 && count_ > 0 && !(count_ == 1 && lineActive_)) {
        InputEvent& last = queue_[(head_ + count_ - 1) % QueueSize];
        if (last.kind == InputEvent::Move && last.watched == watched_) {
            last.at = at;
            ++serial_;
            return;
        }
    }
    push(event(InputEvent::Move, 0, 0, at));
}

void HostInput::applyButton(uint16_t bit, bool down, uint16_t x, uint16_t y, bool outside) {
    // The pointer got there first: with a button held, that is a drag.
    applyMotion(x, y);
    if (!oneButton(bit)) return;
    if (down) {
        if ((fedButtons_ | ignored_) & bit) return;
        if (outside) {
            ignored_ |= bit;
            return;
        }
        fedButtons_ |= bit;
        push(event(InputEvent::Press, 0, bit, {}));
        return;
    }
    if (ignored_ & bit) {
        ignored_ = static_cast<uint16_t>(ignored_ & ~bit);
        return;
    }
    if (!(fedButtons_ & bit)) return;
    fedButtons_ = static_cast<uint16_t>(fedButtons_ & ~bit);
    push(event(InputEvent::Release, 0, bit, {}));
}

void HostInput::applyWheel(int32_t notches) {
    if (notches == 0) return;
    wheel_ = static_cast<int32_t>(std::clamp<int64_t>(int64_t{wheel_} + notches, std::numeric_limits<int32_t>::min(),
                                                      std::numeric_limits<int32_t>::max()));
    ++serial_;
}

int32_t HostInput::takeWheel() {
    const int32_t notches = wheel_;
    wheel_ = 0;
    return notches;
}

void HostInput::warp(uint16_t x, uint16_t y) {
    const PointerPosition at = onScreen(x, y);
    // Where the pointer was before it was put here is of no interest now.
    size_t kept = 0;
    for (size_t i = 0; i < count_; ++i) {
        const InputEvent e = queue_[(head_ + i) % QueueSize];
        if (e.kind != InputEvent::Move) queue_[(head_ + kept++) % QueueSize] = e;
    }
    count_ = kept;
    lineActive_ = false;
    fed_ = seen_ = at;
}

void HostInput::push(const InputEvent& fed) {
    if (count_ == QueueSize) compactMoves();
    if (count_ == QueueSize) {
        // A program that took nothing for this long is not looking: the
        // oldest is taken in unseen, and nothing that came is dropped.
        applyWhole(front());
        pop();
    }
    InputEvent e = fed;
    e.watched = watched_;
    queue_[(head_ + count_) % QueueSize] = e;
    ++count_;
    queuedKeyCodes_ += codesOf(e);
    ++serial_;
}

// A full queue keeps the last of each run of moves: the stroke loses its
// bends, never a key or a button.
void HostInput::compactMoves() {
    size_t kept = 0;
    for (size_t i = 0; i < count_; ++i) {
        const InputEvent e = queue_[(head_ + i) % QueueSize];
        const bool frontInStep = i == 0 && lineActive_;
        const bool nextIsMove = i + 1 < count_ && queue_[(head_ + i + 1) % QueueSize].kind == InputEvent::Move;
        if (e.kind == InputEvent::Move && nextIsMove && !frontInStep) continue;
        queue_[(head_ + kept++) % QueueSize] = e;
    }
    count_ = kept;
}

bool HostInput::takeFed(InputEvent& event) {
    if (count_ == 0) return false;
    event = front();
    pop();
    return true;
}

void HostInput::pop() {
    queuedKeyCodes_ -= codesOf(front());
    head_ = (head_ + 1) % QueueSize;
    --count_;
    lineActive_ = false;
}

bool HostInput::needsReading(const InputEvent& e) const {
    if (!e.watched) return false;
    switch (e.kind) {
    case InputEvent::Key:
    case InputEvent::ExtendedKey: return false;
    case InputEvent::Press: return !(seenButtons_ & e.button);
    case InputEvent::Release: return (seenButtons_ & e.button) && !(masked_ & e.button);
    case InputEvent::Move: return buttons() != 0 && !(e.at == seen_);
    }
    return false;
}

void HostInput::applyWhole(const InputEvent& e) {
    switch (e.kind) {
    case InputEvent::Key: keys_.push(e.code); break;
    case InputEvent::ExtendedKey: keys_.pushExtended(e.code); break;
    case InputEvent::Move: seen_ = e.at; break;
    case InputEvent::Press: seenButtons_ |= e.button; break;
    case InputEvent::Release: {
        const auto up = static_cast<uint16_t>(~e.button);
        seenButtons_ &= up;
        masked_ &= up;
        before_ &= up;
        break;
    }
    }
}

void HostInput::advance(bool watching) {
    while (count_ > 0) {
        const InputEvent& e = front();
        if (watching && needsReading(e)) return;
        applyWhole(e);
        pop();
    }
}

void HostInput::stepFrontMove() {
    const InputEvent& e = front();
    if (!lineActive_) {
        line_ = StraightLine(seen_.x, seen_.y, e.at.x, e.at.y);
        lineActive_ = true;
    }
    line_.step();
    seen_ = {line_.x(), line_.y()};
    if (line_.done()) pop();
}

uint16_t HostInput::read() {
    advance(true);
    // A press taken in while nothing read and still down is this reading's
    // news; otherwise the next thing that needs a reading is.
    if ((buttons() & ~before_) == 0 && count_ > 0) {
        const InputEvent first = front();
        if (first.kind == InputEvent::Move) {
            stepFrontMove();
        } else {
            applyWhole(first);
            pop();
            // Buttons that went down (or up) together are read together.
            while (count_ > 0 && front().kind == first.kind && needsReading(front())) {
                applyWhole(front());
                pop();
            }
        }
    }
    const uint16_t now = buttons();
    pressed_ = static_cast<uint16_t>(now & ~before_);
    before_ = now;
    return now;
}

bool HostInput::pressWaiting() const {
    if (buttons() & ~before_) return true;
    for (size_t i = 0; i < count_; ++i) {
        const InputEvent& e = queue_[(head_ + i) % QueueSize];
        if (e.kind == InputEvent::Press && e.watched) return true;
    }
    return false;
}

void HostInput::maskHeld() {
    // What came while nothing read counts only by where it ended.
    while (count_ > 0 && !front().watched) {
        applyWhole(front());
        pop();
    }
    masked_ = static_cast<uint16_t>(seenButtons_ & (before_ | masked_));
    before_ = 0;
    pressed_ = 0;
}

void HostInput::reset() {
    keys_.clear();
    head_ = count_ = 0;
    queuedKeyCodes_ = 0;
    wheel_ = 0;
    watched_ = true;
    fedButtons_ = ignored_ = 0;
    seen_ = fed_;
    seenButtons_ = masked_ = before_ = pressed_ = 0;
    lineActive_ = false;
}

}  // namespace vexilo
