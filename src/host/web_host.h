// The host of the program in a web page (WebAssembly): the frame handed to
// the page, which shows it on a <canvas> at the size the window layout
// gives; the pointer a CSS cursor of the same arrow (never in the canvas);
// DOM keys through the hosts' shared key table; the canvas's wheel steps as
// notches; the tab's title as the window's; a Web Audio square wave. The
// page's script (web/vexilo_page.js) queues the input events, already
// mapped to screen pixels. A waiting point first waits until every change
// is in the browser's storage, so nothing shown is lost to a reload or a
// closed tab, then sleeps through Asyncify until an event arrives: an idle
// page runs no code at all.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/host.h"

namespace vexilo {

// One event of the page's queue, as web/vexilo_page.js pushes it.
struct WebEvent {
    enum Type : int { None = 0, KeyCode = 1, ExtendedKey = 2, Motion = 3, ButtonDown = 4, ButtonUp = 5, Wheel = 6 };
    int type = None;
    // KeyCode: a the byte. ExtendedKey: a the scan code. Motion: a, b the
    // screen pixel. ButtonDown/Up: a the button bit (1 left, 2 right, 4
    // middle), b, c the screen pixel, d 1 when the point lies outside the
    // picture. Wheel: a the notches, positive toward the user.
    int a = 0, b = 0, c = 0, d = 0;
};

class WebHost : public Host {
public:
    WebHost();

    bool pointerAvailable() override { return true; }
    void openDisplay() override;
    void closeDisplay() override;
    void pump() override;
    void wait(const Frame& frame, int maxMs) override;
    void delay(const Frame& frame, int ms) override;
    uint64_t nowMs() override;
    // A page cannot move the pointer: only the position the program reads moves.
    void warpPointer(uint16_t x, uint16_t y) override;
    void tone(unsigned hz) override;
    void silence() override;
    // The tab's title, while the program's screen is up.
    void setTitle(std::string_view title) override;
    // The page's on-screen keyboard comes and goes with the prompt.
    void expectTypedText(bool expected) override;

    static constexpr uint64_t MinPresentIntervalMs = 17;  // at most 60 a second

private:
    // One queued event into the input module.
    void takeEvent(const WebEvent& e);
    void takePendingEvents();
    int presentIfDue(const Frame& frame);

    bool displayOpen_ = false;
    bool shownValid_ = false;
    uint64_t shownVersion_ = 0;
    bool shownCursor_ = false;
    uint64_t lastPresentMs_ = 0;
    bool pumped_ = false;
    uint64_t lastPumpMs_ = 0;
    uint64_t presents_ = 0;
    std::string title_;
};

}  // namespace vexilo
