#include "host/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <cstring>

#include "host/dom_keys.h"
#include "host/png_snapshot.h"
#include "host/present_blit.h"

// The page's side of the seam, in web/vexilo_page.js.
EM_JS(void, web_set_cursor_shape, (const char* rows), { vexiloPage.setCursorShape(UTF8ToString(rows)); });
EM_JS(void, web_show_display, (int open), { vexiloPage.showDisplay(!!open); });
EM_JS(void, web_present, (const uint8_t* rgba), { vexiloPage.present(HEAPU8.subarray(rgba, rgba + 640 * 480 * 4)); });
EM_JS(void, web_show_cursor, (int visible), { vexiloPage.showCursor(!!visible); });
// The next queued event: its type (0: none) and four numbers in out.
EM_JS(int, web_take_event, (int* out), {
    const e = vexiloPage.takeEvent();
    if (!e) return 0;
    for (let i = 0; i < 4; ++i) HEAP32[(out >> 2) + i] = e[i + 1] | 0;
    return e[0];
});
// Whether a change of the workspace is not yet in the browser's storage;
// then stores it and resolves once the transaction is complete.
EM_JS(int, web_unstored, (), { return vexiloPage.workspace.unstored() ? 1 : 0; });
EM_ASYNC_JS(void, web_store, (), { await vexiloPage.workspace.store(); });
// Starts storing without waiting for it.
EM_JS(void, web_store_soon, (), { vexiloPage.workspace.store(); });
EM_JS(void, web_tone, (int hz), { vexiloPage.tone(hz); });
EM_JS(void, web_set_title, (const char* title), { vexiloPage.setTitle(UTF8ToString(title)); });
EM_JS(void, web_expect_text, (int expected), { vexiloPage.expectText(!!expected); });
// Resolves after ms (never when ms < 0), or as soon as an input event is
// queued when wakeOnInput.
EM_ASYNC_JS(void, web_sleep, (int ms, int wakeOnInput), {
    await new Promise(resolve => vexiloPage.sleep(ms, !!wakeOnInput, resolve));
});

namespace vexilo {

namespace {

uint32_t rgbaFrame[ScreenWidth * ScreenHeight];

// The strings of a key event, written here by the page before it calls
// vexilo_key_down: KeyboardEvent.code at 0, .key at 64; and the codes it
// gives back.
char keyStrings[128];
int keyCodes[8];

uint16_t screenX(int x) { return static_cast<uint16_t>(std::clamp(x, 0, ScreenWidth - 1)); }
uint16_t screenY(int y) { return static_cast<uint16_t>(std::clamp(y, 0, ScreenHeight - 1)); }

// What is shown must already be stored: a reload right after loses nothing.
// A store the browser refuses is told on the page; the program goes on.
void storeChanges() {
    if (web_unstored()) web_store();
}

}  // namespace

WebHost::WebHost() {
    std::string rows;
    for (const char* row : ArrowCursor) (rows += row) += '\n';
    web_set_cursor_shape(rows.c_str());
}

void WebHost::openDisplay() {
    displayOpen_ = true;
    shownValid_ = false;
    web_show_display(1);
}

void WebHost::closeDisplay() {
    if (!displayOpen_) return;
    displayOpen_ = false;
    web_show_display(0);
}

uint64_t WebHost::nowMs() { return static_cast<uint64_t>(emscripten_get_now()); }

// The one place where the page's events become the host's input.
void WebHost::takeEvent(const WebEvent& e) {
    switch (e.type) {
    case WebEvent::KeyCode: input_.applyKey(static_cast<uint8_t>(e.a)); break;
    case WebEvent::ExtendedKey: input_.applyExtendedKey(static_cast<uint8_t>(e.a)); break;
    case WebEvent::Motion: input_.applyMotion(screenX(e.a), screenY(e.b)); break;
    case WebEvent::ButtonDown:
    case WebEvent::ButtonUp:
        // A press that begins outside the picture does nothing, nor does its
        // release: the input module keeps that rule for every host.
        input_.applyButton(static_cast<uint16_t>(e.a & 7), e.type == WebEvent::ButtonDown, screenX(e.b), screenY(e.c),
                           e.d != 0);
        break;
    case WebEvent::Wheel:
        // Whole notches toward the user: the page has already added up the
        // browser's deltas into steps.
        input_.applyWheel(e.a);
        break;
    default: break;
    }
}

void WebHost::takePendingEvents() {
    int args[4];
    while (int type = web_take_event(args)) takeEvent({type, args[0], args[1], args[2], args[3]});
}

void WebHost::pump() {
    // Every busy poll calls this; the page's events are asked for at most
    // once a millisecond.
    const uint64_t now = nowMs();
    if (pumped_ && now == lastPumpMs_) return;
    pumped_ = true;
    lastPumpMs_ = now;
    takePendingEvents();
}

int WebHost::presentIfDue(const Frame& frame) {
    if (!displayOpen_) return -1;
    // The cursor is the page's: showing or hiding it costs no present.
    if (!shownValid_ || frame.cursorVisible != shownCursor_) {
        web_show_cursor(frame.cursorVisible);
        shownCursor_ = frame.cursorVisible;
    }
    if (shownValid_ && frame.version == shownVersion_) return -1;
    uint64_t now = nowMs();
    if (presents_ > 0 && now < lastPresentMs_ + MinPresentIntervalMs)
        return static_cast<int>(lastPresentMs_ + MinPresentIntervalMs - now);
    // The first screen shows what start-up made (the new work file, a
    // recovery): until that is stored the storage still holds the run
    // before, from which the next start makes the same again, so it need not
    // wait, and is drawn before the store begins. Every later one shows what
    // the user did, stored first. The next input waits for the store either
    // way.
    const bool first = presents_ == 0;
    if (!first) storeChanges();
    TargetColours colours{};
    for (int i = 0; i < 16; ++i) {
        // Bytes R, G, B, A in memory, as ImageData wants them.
        colours.palette[i] = expandComponent(frame.palette[i].r) | expandComponent(frame.palette[i].g) << 8 |
                             expandComponent(frame.palette[i].b) << 16 | 0xFF000000u;
    }
    colours.black = 0xFF000000u;
    colours.white = 0xFFFFFFFFu;
    presentBlit({rgbaFrame, ScreenWidth, ScreenWidth, ScreenHeight}, {1, 0, 0}, frame.pixels, colours,
                {false, 0, 0}, false);
    web_present(reinterpret_cast<const uint8_t*>(rgbaFrame));
    if (first) web_store_soon();
    ++presents_;
    lastPresentMs_ = nowMs();
    shownValid_ = true;
    shownVersion_ = frame.version;
    return -1;
}

void WebHost::wait(const Frame& frame, int maxMs) {
    int due = presentIfDue(frame);
    // Stored before the next input is taken, shown or not (a Save may change
    // nothing on the screen).
    storeChanges();
    // Only something timed (a held button's repeat) limits the sleep; with
    // nothing due the page sleeps without a timer until input arrives, and
    // an idle tab runs no code at all.
    int timeout = maxMs;
    if (due >= 0) timeout = timeout < 0 ? due : std::min(timeout, due);
    web_sleep(timeout, 1);
    takePendingEvents();
    presentIfDue(frame);
}

void WebHost::delay(const Frame& frame, int ms) {
    uint64_t end = nowMs() + static_cast<uint64_t>(std::max(ms, 0));
    while (true) {
        int due = presentIfDue(frame);
        uint64_t now = nowMs();
        if (now >= end) break;
        int timeout = static_cast<int>(end - now);
        if (due >= 0) timeout = std::min(timeout, due);
        web_sleep(timeout, 0);
    }
    takePendingEvents();
}

void WebHost::warpPointer(uint16_t x, uint16_t y) { input_.warp(x, y); }

void WebHost::tone(unsigned hz) { web_tone(static_cast<int>(hz)); }
void WebHost::silence() { web_tone(0); }

void WebHost::setTitle(std::string_view title) {
    // The main screen says its title on every pass; the page hears of changes only.
    if (title == title_) return;
    title_ = title;
    web_set_title(title_.c_str());
}

void WebHost::expectTypedText(bool expected) { web_expect_text(expected ? 1 : 0); }

}  // namespace vexilo

extern "C" {

EMSCRIPTEN_KEEPALIVE char* vexilo_key_strings() { return vexilo::keyStrings; }
EMSCRIPTEN_KEEPALIVE int* vexilo_key_codes() { return vexilo::keyCodes; }

// Called by the page inside its keydown handler, so that the page knows
// whether to keep the browser's own meaning of the key, and may toggle
// full screen within the user's gesture. modifiers: bit 0 Ctrl, 1 Alt,
// 2 AltGraph, 3 NumLock, 4 Shift, 5 Meta. Returns how many codes to type
// (in keyCodes: a byte, or 0x100 | scan code for an extended key), -1 for
// full screen, 0 when the key means nothing to the program.
EMSCRIPTEN_KEEPALIVE int vexilo_key_down(int modifiers) {
    using namespace vexilo;
    keyStrings[63] = keyStrings[127] = '\0';
    DomModifiers m;
    m.ctrl = (modifiers & 1) != 0;
    m.alt = (modifiers & 2) != 0;
    m.altGraph = (modifiers & 4) != 0;
    m.numLock = (modifiers & 8) != 0;
    m.shift = (modifiers & 16) != 0;
    m.meta = (modifiers & 32) != 0;
    DomKeyDown k = mapDomKeyDown(keyStrings, keyStrings + 64, m);
    switch (k.key.kind) {
    case DosKey::ToggleFullscreen: return -1;
    case DosKey::Plain: keyCodes[0] = k.key.code; return 1;
    case DosKey::Extended: keyCodes[0] = 0x100 | k.key.code; return 1;
    default: break;
    }
    int n = 0;
    for (char c : k.text)
        if (n < 8) keyCodes[n++] = static_cast<uint8_t>(c);
    return n;
}

}
