// The input of one host, host-neutral: every host (the window, the web
// page, the scripted host, the session recorder) feeds it what it takes in,
// and the program reads it through the mouse and keyboard interface.
//
// Keys, pointer positions and button transitions wait in one queue in the
// order they happened. The program's mouse loops read the mouse one step at
// a time: each reading takes at most one press or release (buttons that
// went down or up together, together) or one pixel of a drag, so every
// press is seen down by one reading and its release by a later one, at the
// position where it happened, however quickly they came. What needs
// no reading (keys, moves with no button held, the release of a button held
// over from the screen before) is taken in order by any poll. Input that
// came while no mouse loop was reading (a command, a prompt, a beep) is not
// seen as it came: only where the buttons and the pointer ended up counts,
// and keys typed meanwhile stay queued.
//
// The input serial counts every event fed, so that a poller can tell
// whether anything arrived; only this module counts it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/pointer_steps.h"

namespace vexilo {

// BIOS-style keyboard buffer: one byte per code, an extended key is 0 then
// its scan code. Fixed size, no heap; a full buffer drops new keys.
class KeyQueue {
public:
    static constexpr unsigned Size = 256;
    static constexpr unsigned Capacity = Size - 1;

    bool empty() const { return head_ == tail_; }
    unsigned size() const { return (tail_ + Size - head_) % Size; }
    bool push(uint8_t code);
    bool pushExtended(uint8_t scan);  // both bytes or neither
    uint8_t pop();                    // precondition: !empty()
    // Takes the first one-byte key after the first `skip` codes for which
    // wanted(code) holds, and closes the gap so the others keep their
    // order; -1 when there is none. Extended pairs are passed over whole,
    // so a scan code is never taken for a key of its own.
    int takeFirst(bool (*wanted)(uint8_t code), unsigned skip = 0);
    void clear() { head_ = tail_ = 0; }

private:
    uint8_t codes_[Size] = {};
    unsigned head_ = 0, tail_ = 0;
};

struct PointerPosition {
    uint16_t x = 0, y = 0;  // screen pixels, 0..639 / 0..479
    bool operator==(const PointerPosition&) const = default;
};

// One thing a host took in, as it waits in the queue.
struct InputEvent {
    enum Kind : uint8_t { Key, ExtendedKey, Move, Press, Release };
    Kind kind = Key;
    // Fed while a mouse loop was reading; otherwise it is applied, never
    // seen on its own.
    bool watched = true;
    uint8_t code = 0;     // Key: the byte; ExtendedKey: the scan code
    uint16_t button = 0;  // Press, Release: the button's bit
    PointerPosition at;   // Move
};

class HostInput {
public:
    // --- What a host feeds, in the order it happened. -------------------
    // A key's byte; false (and nothing queued) when the keyboard buffer,
    // what waits in the queue counted, is full.
    bool applyKey(uint8_t code);
    bool applyExtendedKey(uint8_t scan);
    // The pointer at a screen pixel (the host clamps to the screen).
    void applyMotion(uint16_t x, uint16_t y);
    // Button bit 1 left, 2 right, 4 middle went down or up at (x, y). A
    // press whose point lies outside the picture does nothing, and neither
    // does its release; a button that went down inside acts wherever it goes.
    void applyButton(uint16_t bit, bool down, uint16_t x, uint16_t y, bool outside = false);
    // Notches positive toward the user. Never queued: only the main screen
    // takes them, and drops what came meanwhile.
    void applyWheel(int32_t notches);
    // The program moved the pointer: every reading from now on is there.
    void warp(uint16_t x, uint16_t y);

    // Whether what is fed from now on comes while a mouse loop reads.
    void setWatched(bool watched) { watched_ = watched; }

    uint64_t serial() const { return serial_; }
    // Whether anything fed waits to be taken by the program.
    bool pending() const { return count_ > 0; }
    // The pointer and buttons as last fed: where a host draws its cursor.
    PointerPosition pointer() const { return fed_; }
    uint16_t buttonsHeld() const { return fedButtons_; }
    // The recorder takes what another host was fed, as it was fed.
    bool takeFed(InputEvent& event);
    int32_t takeWheel();
    int32_t wheel() const { return wheel_; }

    // --- The program's side. ---------------------------------------------
    KeyQueue& keys() { return keys_; }
    // Key codes typed so far and not yet taken: the buffer's and those
    // still waiting behind a press.
    unsigned keyCodesTyped() const { return keys_.size() + queuedKeyCodes_; }
    // A poll that reads keys: takes in order what needs no mouse reading,
    // up to the first thing that does. With no mouse loop reading
    // (watching false) it takes everything, and no press is seen.
    void advance(bool watching);
    // A mouse loop's reading: advance, then take the next press, release
    // or pixel of a drag. Returns the buttons down, those held over from
    // the screen before read as up.
    uint16_t read();
    // The buttons and the pointer as read so far; nothing is taken.
    uint16_t buttons() const { return static_cast<uint16_t>(seenButtons_ & ~masked_); }
    PointerPosition position() const { return seen_; }
    // Of the buttons of the last reading, those that went down since the
    // reading before (or since masking).
    uint16_t pressedAtReading() const { return pressed_; }
    // Whether a press waits for a reading: queued, or already taken in
    // while no loop read and still down.
    bool pressWaiting() const;
    // The buttons down now that were down at the last reading belong to
    // what led to a new screen: they read as up until released. Any other
    // button down counts as pressed at the next reading.
    void maskHeld();
    // Nothing held over (the mouse reset).
    void clearMasks() { masked_ = 0; }
    // Everything forgotten but the pointer (a test, a new run).
    void reset();

    static constexpr size_t QueueSize = 4096;

private:
    void push(const InputEvent& e);
    void pushMove(PointerPosition at);
    void compactMoves();
    const InputEvent& front() const { return queue_[head_]; }
    void pop();
    bool needsReading(const InputEvent& e) const;
    void applyWhole(const InputEvent& e);
    // One pixel of the drag the front move makes; pops it at its end.
    void stepFrontMove();

    KeyQueue keys_;
    InputEvent queue_[QueueSize];
    size_t head_ = 0, count_ = 0;
    unsigned queuedKeyCodes_ = 0;
    uint64_t serial_ = 0;
    int32_t wheel_ = 0;
    bool watched_ = true;

    PointerPosition fed_;       // as last fed
    uint16_t fedButtons_ = 0;
    uint16_t ignored_ = 0;      // pressed outside the picture, not yet released

    PointerPosition seen_;      // as the program has taken it in
    uint16_t seenButtons_ = 0;
    uint16_t masked_ = 0;       // held over from the screen before
    uint16_t before_ = 0;       // down at the last reading, not released since
    uint16_t pressed_ = 0;      // went down at the last reading
    bool lineActive_ = false;   // the front move is being stepped
    StraightLine line_;
};

}  // namespace vexilo
