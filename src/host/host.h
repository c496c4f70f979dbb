// The seam between the program and the machine it runs on: video output,
// keyboard queue, mouse, tone and clock. Knows nothing of icons.
#pragma once

#include <cstdint>
#include <exception>
#include <string_view>

namespace vexilo {

inline constexpr int ScreenWidth = 640;
inline constexpr int ScreenHeight = 480;

// One palette register, components 0..63.
struct Rgb6 {
    uint8_t r, g, b;
};

// 6-bit palette component to 8 bits, the full range kept (63 -> 255).
constexpr uint8_t expandComponent(uint8_t v) { return static_cast<uint8_t>(v << 2 | v >> 4); }

// What the host shows: the indexed framebuffer, its palette and the mouse
// cursor, which the host composites itself (never drawn into the pixels).
struct Frame {
    const uint8_t* pixels;  // ScreenHeight rows of ScreenWidth colour numbers 0..15
    const Rgb6* palette;    // 16 entries
    bool cursorVisible;
    uint64_t version;       // changes whenever pixels or palette content changed
};

// A close request (window closed, SIGINT, SIGTERM, SIGHUP, end of a script), raised
// from the next input wait so that main can run the orderly shutdown.
struct HostClosed : std::exception {
    const char* what() const noexcept override { return "host closed"; }
};

// BIOS-style keyboard buffer: one byte per code, an extended key is 0 then
// its scan code. Fixed size, no heap; a full buffer drops new keys.
class KeyQueue {
public:
    bool empty() const { return head_ == tail_; }
    bool push(uint8_t code);
    bool pushExtended(uint8_t scan);  // both bytes or neither
    uint8_t pop();                    // precondition: !empty()
    // Takes the first one-byte key for which wanted(code) holds, wherever it
    // waits, and closes the gap so the others keep their order; -1 when
    // there is none. Extended pairs are passed over whole, so a scan code is
    // never taken for a key of its own.
    int takeFirst(bool (*wanted)(uint8_t code));
    void clear() { head_ = tail_ = 0; }

private:
    static constexpr unsigned Size = 256;
    uint8_t codes_[Size] = {};
    unsigned head_ = 0, tail_ = 0;
};

struct MouseState {
    uint16_t x = 0, y = 0;   // screen pixels, clamped to 0..639 / 0..479
    uint16_t buttons = 0;    // bit 0 left, bit 1 right, bit 2 middle
    // Wheel notches not yet taken, positive turned toward the user. Never a
    // key: only the main screen takes them, and drops what came meanwhile.
    int32_t wheel = 0;
};

class Host {
public:
    virtual ~Host() = default;

    // True when a pointing device is there.
    virtual bool pointerAvailable() = 0;
    // False when no display can be shown at all (the SDL host without a
    // video display): the start then fails at the display driver.
    virtual bool displayAvailable() { return true; }
    // Graphics mode on and off: the window appears and goes.
    virtual void openDisplay() = 0;
    virtual void closeDisplay() = 0;

    // Take pending input into keys and mouse without blocking. May throw HostClosed.
    virtual void pump() = 0;
    // A waiting point: the program found nothing new and the screen is as it
    // was. Present the frame (rate-limited) and block until input arrives or
    // maxMs pass. May throw HostClosed.
    virtual void wait(const Frame& frame, int maxMs) = 0;
    // The program's Delay: let ms pass, collecting input meanwhile.
    virtual void delay(const Frame& frame, int ms) = 0;
    virtual uint64_t nowMs() = 0;

    // Move the pointer (mouse function 4).
    virtual void warpPointer(uint16_t x, uint16_t y) = 0;
    virtual void tone(unsigned hz) = 0;
    virtual void silence() = 0;
    // The window's title (UTF-8); a host without one ignores it.
    virtual void setTitle(std::string_view) {}
    // The program waits for typed text (true) or no longer does (false): a
    // host on a touch screen shows its on-screen keyboard meanwhile. Keys
    // still arrive in keys as always.
    virtual void expectTypedText(bool) {}

    // Incremented by the host for every input event it takes in (key, motion,
    // button), so a poller can tell whether anything new arrived.
    uint64_t inputSerial = 0;
    KeyQueue keys;
    MouseState mouse;
};

}  // namespace vexilo
