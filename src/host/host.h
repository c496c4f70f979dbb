// The seam between the program and the machine it runs on: video output,
// keyboard queue, mouse, tone and clock. Knows nothing of icons.
#pragma once

#include <cstdint>
#include <exception>
#include <string_view>

#include "host/host_input.h"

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

    // Take pending input into input() without blocking. May throw HostClosed.
    virtual void pump() = 0;
    // A waiting point: the program found nothing new and the screen is as it
    // was. Present the frame (rate-limited) and block until input arrives, a
    // close request comes or maxMs pass (never, when maxMs < 0: nothing
    // timed is due). May throw HostClosed.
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

    // What the host took in, in order, and what the program has read of it.
    HostInput& input() { return input_; }

protected:
    HostInput input_;
};

}  // namespace vexilo
