// The host of the program in a web page (WebAssembly): the frame drawn into
// a <canvas> that the page scales by an integer factor, the pointer a CSS
// cursor of the same arrow (never in the canvas), DOM keys through the
// hosts' shared key table, the canvas's wheel steps as notches, the tab's
// title as the window's, a Web Audio square wave. The page's script
// (web/vexilo_page.js) queues the input events; a waiting point sleeps
// through Asyncify until one arrives, so an idle page runs no code at all.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/host.h"

namespace vexilo {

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

    static constexpr uint64_t MinPresentIntervalMs = 17;  // at most 60 a second

private:
    // Takes one queued event in; true when the program must see its effect
    // before the next one is taken (a button went down or up, a drag moved).
    bool takeEvent(int type, int a, int b, int scale);
    void takePendingEvents();
    bool stepPendingMotion();
    int presentIfDue(const Frame& frame);

    bool displayOpen_ = false;
    bool motionPending_ = false;
    uint16_t motionX_ = 0, motionY_ = 0;  // where a drag is heading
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
