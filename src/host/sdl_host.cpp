#include "host/sdl_host.h"

#include <SDL.h>
#include <alsa/asoundlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "host/close_signals.h"
#include "host/cp437.h"
#include "host/png_snapshot.h"
#include "host/sdl_keys.h"
#include "host/sdl_desktop.h"
#include "host/sdl_x11_guard.h"

namespace vexilo {

struct SdlHost::Audio {
    SDL_AudioDeviceID device = 0;
    int rate = 0;
    std::atomic<unsigned> hz{0};
    double phase = 0;  // audio thread only
};

namespace {

constexpr int16_t Amplitude = 3000;  // a modest square wave

void fillAudio(void* userdata, Uint8* stream, int length) {
    auto* audio = static_cast<SdlHost::Audio*>(userdata);
    auto* out = reinterpret_cast<int16_t*>(stream);
    int samples = length / static_cast<int>(sizeof(int16_t));
    unsigned hz = audio->hz.load(std::memory_order_relaxed);
    if (hz == 0) {
        std::fill(out, out + samples, int16_t{0});
        return;
    }
    double step = static_cast<double>(hz) / audio->rate;
    for (int i = 0; i < samples; ++i) {
        out[i] = audio->phase < 0.5 ? Amplitude : static_cast<int16_t>(-Amplitude);
        audio->phase += step;
        if (audio->phase >= 1.0) audio->phase -= static_cast<int>(audio->phase);
    }
}

// With no sound device, libasound (inside SDL) prints a screenful of errors
// at the first beep; SDL cannot silence them, the one line of our own says it.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

uint16_t buttonBit(uint8_t button) {
    switch (button) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    case SDL_BUTTON_MIDDLE: return 4;
    default: return 0;
    }
}

}  // namespace

SdlHost::SdlHost() {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // SIGINT and SIGTERM go through our own close flag (close_signals.h).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Video brings the events with it; no timers are used. Without video
    // the events alone, for the waits.
    videoReady_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (!videoReady_) {
        videoFailure_ = SDL_GetError();
        SDL_InitSubSystem(SDL_INIT_EVENTS);
    }
    clockMs_ = ticks();
}

SdlHost::~SdlHost() {
    closeDisplay();
    audioReady();
    if (audio_ && audio_->device != 0) SDL_CloseAudioDevice(audio_->device);
    // After a lost window SDL's second X connection still holds the error of
    // a wake-up it sent to that window; closing it, with Xlib's handler back
    // in place, would end the process with 1. The process ends anyway.
    if (x11WindowLost()) return;
    SDL_Quit();
}

void SdlHost::setWindowIcon(const uint32_t* argb, int width, int height) {
    icon_.assign(argb, argb + static_cast<std::size_t>(width) * height);
    iconWidth_ = width;
    iconHeight_ = height;
}

void SdlHost::openDisplay() {
    if (!videoReady_ || window_) return;
    displayDrained_ = false;
    // The largest whole scale that fits the display's usable area.
    int scale = 1;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) scale = fitLayout(usable.w, usable.h).scale;
    window_ = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, ScreenWidth * scale,
                               ScreenHeight * scale, SDL_WINDOW_RESIZABLE);
    if (!window_) return;
    guardX11Window(window_);
    x11Wait_.attach(window_);
    SDL_SetWindowMinimumSize(window_, ScreenWidth, ScreenHeight);
    if (!icon_.empty()) {
        SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(icon_.data(), iconWidth_, iconHeight_, 32,
                                                               iconWidth_ * 4, SDL_PIXELFORMAT_ARGB8888);
        if (icon) {
            SDL_SetWindowIcon(window_, icon);
            SDL_FreeSurface(icon);
        }
    }
    SDL_ShowCursor(SDL_DISABLE);
    cursorShownState_ = 0;
    SDL_StartTextInput();
    updateLayout();
    shownValid_ = false;
    forcePresent_ = true;
    pointerInside_ = SDL_GetMouseFocus() == window_;
    keyMods_ = static_cast<uint16_t>(SDL_GetModState());
    focus_ = (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

void SdlHost::closeDisplay() {
    displayDrained_ = false;
    if (shadow_) {
        SDL_FreeSurface(shadow_);
        shadow_ = nullptr;
    }
    if (!window_) return;
    SDL_StopTextInput();
    x11Wait_.detach();
    SDL_DestroyWindow(window_);
    releaseX11Window();
    window_ = nullptr;
    coversScreen_ = false;
    SDL_SetCursor(SDL_GetDefaultCursor());
    if (cursor_) SDL_FreeCursor(cursor_);
    cursor_ = nullptr;
    cursorScale_ = 0;
    cursorFailed_ = false;
    SDL_ShowCursor(SDL_ENABLE);
    cursorShownState_ = -1;
}

void SdlHost::updateLayout() {
    if (!window_) return;
    displayDrained_ = false;
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    int w = 0, h = 0;
    if (surface) {
        w = surface->w;
        h = surface->h;
    } else {
        SDL_GetWindowSize(window_, &w, &h);
    }
    layout_ = windowLayout(w, h);
    updateCursor();
}

void SdlHost::updateCursor() {
    // A system cursor is drawn at a whole scale: the one nearest the
    // picture's, so that the arrow keeps about its size on the screen.
    const int scale = std::max(1, (layout_.width + ScreenWidth / 2) / ScreenWidth);
    if (scale == cursorScale_) return;
    cursorScale_ = scale;
    const int w = CursorWidth * scale, h = CursorHeight * scale;
    SDL_Cursor* made = nullptr;
    if (SDL_Surface* image = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888)) {
        cursorImage(scale, 0xFF000000u, 0xFFFFFFFFu, 0x00000000u, static_cast<uint32_t*>(image->pixels));
        made = SDL_CreateColorCursor(image, 0, 0);
        SDL_FreeSurface(image);
    }
    // Without one (a driver with no cursors, a size the server refuses) the
    // arrow is composited into the presented picture instead.
    cursorFailed_ = made == nullptr;
    SDL_SetCursor(made ? made : SDL_GetDefaultCursor());
    if (cursor_) SDL_FreeCursor(cursor_);
    cursor_ = made;
    if (!made && cursorShownState_ != 0) {
        SDL_ShowCursor(SDL_DISABLE);
        cursorShownState_ = 0;
    }
    forcePresent_ = true;
}

void SdlHost::applyCursorVisibility(bool visible) {
    if (!cursor_) return;
    int want = visible ? 1 : 0;
    if (want == cursorShownState_) return;
    displayDrained_ = false;
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
    cursorShownState_ = want;
}

bool SdlHost::fullscreen() const {
    if (!window_) return false;
    return coversScreen_ ||
           (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void SdlHost::toggleFullscreen() {
    displayDrained_ = false;
    if (coversScreen_) {
        coversScreen_ = false;
        SDL_SetWindowSize(window_, windowedW_, windowedH_);
        SDL_SetWindowPosition(window_, windowedX_, windowedY_);
    } else if (fullscreen()) {
        SDL_SetWindowFullscreen(window_, 0);
    } else if (x11LacksWindowManager(window_)) {
        // Nobody would act on the request: SDL would draw for the screen's
        // size into a window that keeps its own. The window covers the
        // display itself instead, and goes back to where it was.
        SDL_Rect bounds;
        const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
        if (SDL_GetDisplayBounds(display, &bounds) != 0) return;
        SDL_GetWindowPosition(window_, &windowedX_, &windowedY_);
        SDL_GetWindowSize(window_, &windowedW_, &windowedH_);
        coversScreen_ = true;
        SDL_SetWindowPosition(window_, bounds.x, bounds.y);
        SDL_SetWindowSize(window_, bounds.w, bounds.h);
    } else {
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    updateLayout();
    forcePresent_ = true;
}

uint64_t SdlHost::nowMs() { return clockMs_; }

uint64_t SdlHost::ticks() { return SDL_GetTicks64(); }

void SdlHost::throwIfClosed() {
    if (closeRequested()) throw HostClosed{};
}

void SdlHost::takeEvent(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT: requestClose(); break;
    case SDL_WINDOWEVENT: takeWindowEvent(e.window.event, e.window.data1, e.window.data2); break;
    case SDL_KEYUP: keyMods_ = e.key.keysym.mod; break;
    case SDL_KEYDOWN:
        pressTaken_ = true;
        takeKeyDown(e.key.keysym, e.key.repeat != 0);
        break;
    case SDL_TEXTINPUT: takeText(e.text.text); break;
    case SDL_MOUSEMOTION: {
        pointerInside_ = true;
        const ScreenPoint at = screenPointAt(e.motion.x, e.motion.y);
        input_.applyMotion(at.x, at.y);
        break;
    }
    case SDL_MOUSEWHEEL: {
        // SDL counts notches away from the user as positive.
        const int32_t away = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
        input_.applyWheel(-away);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (e.type == SDL_MOUSEBUTTONDOWN) pressTaken_ = true;
        const ScreenPoint at = screenPointAt(e.button.x, e.button.y);
        input_.applyButton(buttonBit(e.button.button), e.type == SDL_MOUSEBUTTONDOWN, at.x, at.y, at.outside);
        break;
    }
    default: break;
    }
}

void SdlHost::takeWindowEvent(uint8_t event, int data1, int data2) {
    // What follows may ask the window or the server about it.
    displayDrained_ = false;
    switch (event) {
    case SDL_WINDOWEVENT_CLOSE: requestClose(); break;
    case SDL_WINDOWEVENT_EXPOSED: forcePresent_ = true; break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED:
        // Without a window manager nothing holds the minimum size: a
        // window made smaller than the screen is put back to it.
        if (window_ && !fullscreen() && (data1 < ScreenWidth || data2 < ScreenHeight))
            SDL_SetWindowSize(window_, std::max(data1, ScreenWidth), std::max(data2, ScreenHeight));
        updateLayout();
        forcePresent_ = true;
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: focus_ = true; break;
    case SDL_WINDOWEVENT_FOCUS_LOST: focus_ = false; break;
    case SDL_WINDOWEVENT_ENTER: pointerInside_ = true; break;
    case SDL_WINDOWEVENT_LEAVE: pointerInside_ = false; break;
    default: break;
    }
}

void SdlHost::takeKeyDown(const SDL_Keysym& key, bool repeat) {
    keyMods_ = key.mod;
    const DosKey k = mapKeyDown(key.sym, key.scancode, key.mod);
    switch (k.kind) {
    case DosKey::ToggleFullscreen:
        // A held Alt+Enter repeats; toggling on each repeat would flicker.
        if (window_ && !repeat) toggleFullscreen();
        break;
    case DosKey::Plain: input_.applyKey(k.code); break;
    case DosKey::Extended: input_.applyExtendedKey(k.code); break;
    default: break;
    }
}

void SdlHost::takeText(const char* utf8) {
    // Alt and Ctrl combinations are commands of their own, not text. Right
    // Alt is often AltGr, which types characters (so do dead keys, through
    // the text they compose): it passes. The modifiers are those of the key
    // event before the text: by the time a batch of events is taken the keys
    // may have been let go.
    if ((keyMods_ & (KMOD_CTRL | KMOD_LALT)) != 0) return;
    for (char c : utf8ToCp437(utf8)) input_.applyKey(static_cast<uint8_t>(c));
}

// Only what is queued already: SDL_PollEvent would ask the display server
// again for every event taken, which is what an idle program must not do.
void SdlHost::takePendingEvents() {
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) takeEvent(e);
}

bool SdlHost::waitForInput(int timeoutMs) {
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return true;
    if (!x11Wait_.attached()) {
        // SDL's own wait cannot be woken by a signal: it looks again now and then.
        const int limit = timeoutMs < 0 ? FallbackWaitMs : std::min(timeoutMs, FallbackWaitMs);
        return SDL_WaitEventTimeout(nullptr, limit) == 1;
    }
    const bool forever = timeoutMs < 0;
    const uint64_t end = ticks() + static_cast<uint64_t>(std::max(timeoutMs, 0));
    for (;;) {
        const uint64_t now = ticks();
        const int left = forever ? -1 : now < end ? static_cast<int>(end - now) : 0;
        const bool readable = x11Wait_.wait(left, displayDrained_);
        if (readable) {
            SDL_PumpEvents();
            displayDrained_ = true;
        }
        // That pump is this millisecond's: a busy poll right after the wait
        // need not ask the display server again.
        pumped_ = true;
        lastPumpMs_ = ticks();
        if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return true;
        // Not every wake-up is input for us (a property change, an event
        // SDL keeps to itself); a close request is seen by the caller.
        if (!readable || closeRequested() || (!forever && lastPumpMs_ >= end)) return false;
    }
}

void SdlHost::pump() {
    throwIfClosed();
    // Busy polls come by the thousand while the program draws: the display
    // server is asked at most once a millisecond.
    const uint64_t now = ticks();
    clockMs_ = now;
    if (!pumped_ || now != lastPumpMs_) {
        pumped_ = true;
        lastPumpMs_ = now;
        SDL_PumpEvents();
        displayDrained_ = true;
    }
    takePendingEvents();
    throwIfClosed();
}

bool SdlHost::framePixelsDiffer(const Frame& frame) const {
    return shownPixels_.size() != static_cast<std::size_t>(ScreenWidth) * ScreenHeight ||
           std::memcmp(shownPixels_.data(), frame.pixels, shownPixels_.size()) != 0 ||
           std::memcmp(shownPalette_, frame.palette, sizeof shownPalette_) != 0;
}

int SdlHost::presentIfDue(const Frame& frame) {
    if (!window_) return -1;
    applyCursorVisibility(frame.cursorVisible);
    const bool composite = cursor_ == nullptr;
    bool cursorShown = composite && frame.cursorVisible && pointerInside_;
    const PointerPosition pointer = input_.pointer();
    bool cursorMoved = cursorShown != shownCursor_ || (cursorShown && (pointer.x != shownX_ || pointer.y != shownY_));
    bool differs = forcePresent_ || !shownValid_ || (composite && cursorMoved);
    if (!differs && frame.version != shownVersion_) {
        // A new version with the same content (drawn over alike) needs nothing.
        differs = framePixelsDiffer(frame);
        if (!differs) shownVersion_ = frame.version;
    }
    if (!differs) return -1;
    uint64_t now = ticks();
    if (presents_ > 0 && now < lastPresentMs_ + MinPresentIntervalMs)
        return static_cast<int>(lastPresentMs_ + MinPresentIntervalMs - now);
    present(frame, cursorShown);
    lastPresentMs_ = now;
    shownValid_ = true;
    shownVersion_ = frame.version;
    shownCursor_ = cursorShown;
    shownX_ = pointer.x;
    shownY_ = pointer.y;
    forcePresent_ = false;
    return -1;
}

void SdlHost::present(const Frame& frame, bool cursorShown) {
    displayDrained_ = false;
    const PointerPosition pointer = input_.pointer();
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return;
    layout_ = windowLayout(surface->w, surface->h);
    updateCursor();
    SDL_Surface* target = surface;
    if (surface->format->BytesPerPixel != 4) {
        if (shadow_ && (shadow_->w != surface->w || shadow_->h != surface->h)) {
            SDL_FreeSurface(shadow_);
            shadow_ = nullptr;
        }
        if (!shadow_)
            shadow_ = SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_XRGB8888);
        if (!shadow_) return;
        target = shadow_;
    }
    scaler_.setLayout(layout_);
    colours_.resize(static_cast<std::size_t>(ScreenWidth) * ScreenHeight);
    const bool whole = forcePresent_ || !shownValid_ || target != barsSurface_ || !(layout_ == barsLayout_) ||
                       shownPixels_.empty() || std::memcmp(shownPalette_, frame.palette, sizeof shownPalette_) != 0;
    rectCount_ = 0;
    if (!whole) {
        // Only what changed: the pixels, and where the composited arrow was
        // and is (it is drawn again whole, over whatever was redrawn).
        const int reserved = 2;
        rectCount_ = changedRects(shownPixels_.data(), frame.pixels, rects_, MaxRects - reserved);
        if (shownCursor_) rects_[rectCount_++] = cursorBox(shownX_, shownY_);
        if (cursorShown) rects_[rectCount_++] = cursorBox(pointer.x, pointer.y);
        if (rectCount_ == 0) return;
    }
    TargetColours colours;
    for (int i = 0; i < 16; ++i)
        colours.palette[i] = SDL_MapRGB(target->format, expandComponent(frame.palette[i].r),
                                        expandComponent(frame.palette[i].g), expandComponent(frame.palette[i].b));
    colours.black = SDL_MapRGB(target->format, 0, 0, 0);
    colours.white = SDL_MapRGB(target->format, 255, 255, 255);
    const ScreenRect all{0, 0, ScreenWidth, ScreenHeight};
    const std::span<const ScreenRect> parts =
        whole ? std::span<const ScreenRect>(&all, 1) : std::span<const ScreenRect>(rects_, static_cast<std::size_t>(rectCount_));
    if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
    PixelTarget pt{static_cast<uint32_t*>(target->pixels), target->pitch / 4, target->w, target->h};
    if (layout_.width == layout_.upscale * ScreenWidth) {
        // A whole scale needs no smoothing: the plain integer blit, the
        // same picture, straight from the frame.
        presentBlit(pt, {layout_.upscale, layout_.x, layout_.y}, frame.pixels, colours,
                    {cursorShown, pointer.x, pointer.y}, whole, whole ? std::span<const ScreenRect>() : parts);
    } else {
        for (const ScreenRect& r : parts) screenColours(colours_.data(), frame.pixels, colours, r);
        compositeCursor(colours_.data(), colours, {cursorShown, pointer.x, pointer.y});
        if (whole) fillOutsidePicture(pt, layout_, colours.black);
        for (const ScreenRect& r : parts) scaler_.draw(pt, colours_.data(), r);
    }
    barsSurface_ = target;
    barsLayout_ = layout_;
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    shownPixels_.assign(frame.pixels, frame.pixels + static_cast<std::size_t>(ScreenWidth) * ScreenHeight);
    std::memcpy(shownPalette_, frame.palette, sizeof shownPalette_);
    if (target != surface) SDL_BlitSurface(target, nullptr, surface, nullptr);
    if (whole) {
        SDL_UpdateWindowSurface(window_);
    } else {
        SDL_Rect windowRects[MaxRects];
        int count = 0;
        for (int i = 0; i < rectCount_; ++i) {
            const WindowRect w = scaler_.affected(rects_[i]);
            if (w.w > 0 && w.h > 0) windowRects[count++] = {w.x, w.y, w.w, w.h};
        }
        SDL_UpdateWindowSurfaceRects(window_, windowRects, count);
    }
    ++presents_;
    // The sound device is opened beside the program, once the window shows
    // its first picture: neither waits for it, and the first beep rarely does.
    // An SDL thread: SDL frees what it keeps for a thread (its error text)
    // only for its own.
    if (presents_ == 1 && !audioOpening_ && !audioTried_) startOpeningAudio();
}

void SdlHost::startOpeningAudio() {
    audioUsedMs_ = ticks();
    audioOpening_ = SDL_CreateThread(
        [](void* host) {
            static_cast<SdlHost*>(host)->openAudio();
            return 0;
        },
        "vexilo-audio", this);
}

void SdlHost::wait(const Frame& frame, int maxMs) {
    throwIfClosed();
    const int due = presentIfDue(frame);
    int timeout = maxMs;  // < 0: until input or a close request
    if (due >= 0) timeout = timeout < 0 ? due : std::min(timeout, due);
    // A sound device left open, even paused, wakes its thread for every
    // buffer: a waiting point puts an unused one away, once it has rested.
    if (const int rest = restAudio(); rest >= 0) timeout = timeout < 0 ? rest : std::min(timeout, rest);
    pressTaken_ = false;
    if (videoReady_) {
        if (waitForInput(timeout)) takePendingEvents();
    } else {
        waitForCloseRequest(timeout);
    }
    // A device put away is opened again beside the key or press that ends a
    // rest, so that a beep it brings sounds on time, as with the device
    // open: a beep that comes first still waits for it, whole.
    if (pressTaken_ && !audio_ && !audioOpening_ && audioFound_) startOpeningAudio();
    presentIfDue(frame);
    clockMs_ = ticks();
    throwIfClosed();
}

void SdlHost::delay(const Frame& frame, int ms) {
    throwIfClosed();
    uint64_t end = ticks() + static_cast<uint64_t>(std::max(ms, 0));
    while (true) {
        int due = presentIfDue(frame);
        uint64_t now = ticks();
        if (now >= end || closeRequested()) break;
        int timeout = static_cast<int>(end - now);
        if (due >= 0) timeout = std::min(timeout, due);
        if (videoReady_) {
            if (waitForInput(timeout)) takePendingEvents();
        } else {
            waitForCloseRequest(timeout);
        }
    }
    if (videoReady_) {
        SDL_PumpEvents();
        displayDrained_ = true;
        takePendingEvents();
    }
    clockMs_ = ticks();
    throwIfClosed();
}

void SdlHost::warpPointer(uint16_t x, uint16_t y) {
    input_.warp(x, y);
    const PointerPosition at = input_.pointer();
    if (window_ && focus_) {
        displayDrained_ = false;
        const WindowPixel w = screenToWindowPixel(layout_, at.x, at.y);
        SDL_WarpMouseInWindow(window_, w.x, w.y);
    }
}

void SdlHost::openAudio() {
    const bool first = !audioTried_;
    audioTried_ = true;
    if (first) {
        snd_lib_error_set_handler(quietAlsa);
        audioFound_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    }
    if (audioFound_) {
        auto audio = std::make_unique<Audio>();
        SDL_AudioSpec want{}, have{};
        want.freq = 44100;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = 512;
        want.callback = fillAudio;
        want.userdata = audio.get();
        audio->device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        if (audio->device != 0) {
            audio->rate = have.freq;
            audio_ = std::move(audio);
        }
        // Without a device the first time, none is looked for again.
        audioFound_ = audio_ != nullptr || !first;
    }
    // Beeps keep their timing (the program's Delay), only without sound.
    if (first && !audio_) std::fputs("vexilo: no sound device: beeps are silent\n", stderr);
}

void SdlHost::audioReady() {
    if (!audioOpening_) return;
    SDL_WaitThread(audioOpening_, nullptr);
    audioOpening_ = nullptr;
}

int SdlHost::restAudio() {
    if (!audioOpening_ && !audio_) return -1;
    const uint64_t now = ticks();
    const uint64_t due = audioUsedMs_ + AudioRestMs;
    if (audioOpening_) {
        if (now < due) return static_cast<int>(due - now);
        audioReady();
    }
    if (!audio_ || audio_->hz.load(std::memory_order_relaxed) != 0) return -1;
    if (now < due) return static_cast<int>(due - now);
    SDL_CloseAudioDevice(audio_->device);
    audio_.reset();
    return -1;
}

void SdlHost::tone(unsigned hz) {
    // A beep before the device is open waits for it, so it sounds whole;
    // one after it was put away opens it again.
    audioReady();
    if (!audio_ && (!audioTried_ || audioFound_)) openAudio();
    audioUsedMs_ = ticks();
    if (!audio_) return;
    audio_->hz.store(hz, std::memory_order_relaxed);
    SDL_PauseAudioDevice(audio_->device, hz == 0 ? 1 : 0);
}

void SdlHost::setTitle(std::string_view title) {
    if (title == title_) return;
    title_ = title;
    displayDrained_ = false;
    if (window_) SDL_SetWindowTitle(window_, title_.c_str());
}

void SdlHost::silence() {
    audioReady();
    if (!audio_) return;
    audioUsedMs_ = ticks();
    audio_->hz.store(0, std::memory_order_relaxed);
    SDL_PauseAudioDevice(audio_->device, 1);
}

}  // namespace vexilo
