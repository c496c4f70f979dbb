// The host of the real program: an SDL2 window showing the frame in the
// largest 4:3 area of the window, every screen pixel a crisp block at any
// size (host/window_layout.h, host/sharp_scale.h), the keyboard as DOS
// codes, the mouse in screen pixels and a square-wave tone. Presents only at
// waiting points, on change, at most 60 times a second.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <span>
#include <vector>

#include "host/host.h"
#include "host/present_blit.h"
#include "host/sdl_x11_wait.h"
#include "host/sharp_scale.h"
#include "host/window_layout.h"

struct SDL_Window;
struct SDL_Surface;
struct SDL_Cursor;
struct SDL_Thread;
union SDL_Event;
struct SDL_Keysym;

namespace vexilo {

class SdlHost : public Host {
public:
    SdlHost();  // never throws for a missing display: displayAvailable() is false then
    ~SdlHost() override;
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    // SDL's video has a pointer wherever it has a display; without one the
    // start fails at the display driver, not for want of a mouse.
    bool pointerAvailable() override { return true; }
    bool displayAvailable() override { return videoReady_; }
    // Why SDL's video did not start, when it did not.
    const std::string& videoFailure() const { return videoFailure_; }
    void openDisplay() override;
    void closeDisplay() override;
    void pump() override;
    void wait(const Frame& frame, int maxMs) override;
    void delay(const Frame& frame, int ms) override;
    // The time as of the last pump, wait or delay, so that every reading
    // between two of them agrees, recorded or not.
    uint64_t nowMs() override;
    void warpPointer(uint16_t x, uint16_t y) override;
    void tone(unsigned hz) override;
    void silence() override;
    void setTitle(std::string_view title) override;

    // The window's icon, 0xAARRGGBB row by row; kept for every window opened.
    void setWindowIcon(const uint32_t* argb, int width, int height);

    bool displayOpen() const { return window_ != nullptr; }
    bool fullscreen() const;
    uint64_t presentCount() const { return presents_; }
    // The pointer is the display server's own cursor, so moving it costs no
    // present; false where none could be made and the arrow is composited.
    bool systemCursor() const { return cursor_ != nullptr; }
    // Waits block on the X connection itself rather than in SDL's wait.
    bool waitsOnDisplayConnection() const { return x11Wait_.attached(); }
    // What the last present updated, in screen pixels; empty: all of it.
    std::span<const ScreenRect> lastPresentRects() const { return {rects_, static_cast<std::size_t>(rectCount_)}; }
    // Where the picture is drawn in the window, as of the last present or resize.
    const WindowLayout& layout() const { return layout_; }
    // The whole scale at which the system cursor's arrow is drawn: the
    // nearest to the picture's own (at least 1).
    int cursorScale() const { return cursorScale_; }

    static constexpr uint64_t MinPresentIntervalMs = 17;  // at most 60 a second
    // Where waits cannot block on the X connection (another video driver),
    // SDL's own wait, which no signal ends, looks again this often.
    static constexpr int FallbackWaitMs = 250;
    // A sound device unused this long is closed (the next tone opens it
    // again): open, even paused, its thread wakes for every buffer.
    static constexpr uint64_t AudioRestMs = 3000;

    struct Audio;

private:
    // Each event into the input module, in the order SDL queued them.
    void takeEvent(const SDL_Event& event);
    void takeWindowEvent(uint8_t event, int data1, int data2);
    void takeKeyDown(const SDL_Keysym& key, bool repeat);
    void takeText(const char* utf8);
    // Takes everything SDL has queued.
    void takePendingEvents();
    // Blocks until SDL has an event queued (true), a close request comes or
    // timeoutMs pass (false; never, when timeoutMs < 0).
    bool waitForInput(int timeoutMs);
    void throwIfClosed();
    // Present when the picture differs from the last one shown and the rate
    // allows; returns the ms until a held-back present is due, or -1.
    int presentIfDue(const Frame& frame);
    void present(const Frame& frame, bool cursorShown);
    // Alt+Enter: the whole screen and back.
    void toggleFullscreen();
    void updateLayout();
    // The screen pixel under a window pixel; outside tells a position on
    // the bars around the picture (or beyond the window), clamped.
    ScreenPoint screenPointAt(int wx, int wy) const { return windowPixelToScreen(layout_, wx, wy); }
    // The system cursor at the layout's scale, made anew when it changes.
    void updateCursor();
    // Applied only here, at waiting points: the program hides and shows the
    // cursor on every pass, which must not reach the display server.
    void applyCursorVisibility(bool visible);
    bool framePixelsDiffer(const Frame& frame) const;
    static uint64_t ticks();

    bool videoReady_ = false;
    std::string videoFailure_;
    SDL_Window* window_ = nullptr;
    SDL_Surface* shadow_ = nullptr;  // for window surfaces that are not 32-bit
    // The surface and layout the bars were last drawn for.
    SDL_Surface* barsSurface_ = nullptr;
    WindowLayout barsLayout_{};
    WindowLayout layout_{};
    SharpScaler scaler_;
    // Covering the display by hand, where no window manager runs; the
    // window's place and size before.
    bool coversScreen_ = false;
    int windowedX_ = 0, windowedY_ = 0, windowedW_ = 0, windowedH_ = 0;
    std::vector<uint32_t> colours_;  // the screen in the target's colours, the composited arrow included
    bool focus_ = false;
    bool pointerInside_ = false;
    uint16_t keyMods_ = 0;  // modifiers as of the last key event taken

    bool shownValid_ = false;  // what was presented last
    uint64_t shownVersion_ = 0;
    bool shownCursor_ = false;
    uint16_t shownX_ = 0, shownY_ = 0;
    bool forcePresent_ = false;  // expose, resize
    uint64_t lastPresentMs_ = 0;
    uint64_t clockMs_ = 0;
    bool pumped_ = false;
    uint64_t lastPumpMs_ = 0;
    uint64_t presents_ = 0;

    std::string title_{"Vexilo"};
    std::vector<uint8_t> shownPixels_;  // the frame last presented
    Rgb6 shownPalette_[16] = {};
    static constexpr int MaxRects = 16;
    ScreenRect rects_[MaxRects] = {};
    int rectCount_ = 0;

    std::vector<uint32_t> icon_;
    int iconWidth_ = 0, iconHeight_ = 0;

    SDL_Cursor* cursor_ = nullptr;
    int cursorScale_ = 0;
    bool cursorFailed_ = false;  // at cursorScale_
    int cursorShownState_ = -1;  // as last applied; -1 not yet

    X11InputWait x11Wait_;
    // Nothing but event peeks used the display connection since a pump
    // drained it; every other call that may talk to the server clears it.
    bool displayDrained_ = false;

    // Opens the sound device (on audioOpening_, started after the first
    // present); audioReady waits until that is done. Only the opener
    // touches audio_ and audioTried_ until it has been joined.
    void openAudio();
    void startOpeningAudio();
    void audioReady();
    SDL_Thread* audioOpening_ = nullptr;
    std::unique_ptr<Audio> audio_;
    bool audioTried_ = false;
    bool audioFound_ = false;  // a device opened the first time
    uint64_t audioUsedMs_ = 0;  // opened, or last told to sound or be silent
    // A key or a button went down since the last waiting point began: what
    // may bring a beep (a move never does).
    bool pressTaken_ = false;
    // Puts the device away once it has been silent for AudioRestMs; the ms
    // until then, or -1 when there is nothing to put away.
    int restAudio();
};

}  // namespace vexilo
