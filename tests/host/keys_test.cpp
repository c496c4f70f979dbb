#include <gtest/gtest.h>

#include <string>

#include "host/cp437.h"
#include "host/dom_keys.h"
#include "host/host.h"
#include "host/sdl_keys.h"

namespace vexilo {
namespace {

TEST(KeyDownMapping, Table) {
    struct Case {
        SDL_Keycode key;
        SDL_Scancode scan;
        uint16_t mod;
        DosKey expected;
    };
    const DosKey none{DosKey::None, 0};
    auto plain = [](uint8_t c) { return DosKey{DosKey::Plain, c}; };
    auto ext = [](uint8_t c) { return DosKey{DosKey::Extended, c}; };
    const uint16_t num = KMOD_NUM;
    const Case cases[] = {
        {SDLK_RETURN, SDL_SCANCODE_RETURN, num, plain(13)},
        {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, num, plain(13)},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT, {DosKey::ToggleFullscreen, 0}},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_RALT | num, {DosKey::ToggleFullscreen, 0}},
        {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_LALT, {DosKey::ToggleFullscreen, 0}},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0, plain(27)},
        {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 0, plain(8)},
        {SDLK_TAB, SDL_SCANCODE_TAB, 0, plain(9)},
        {SDLK_a, SDL_SCANCODE_A, KMOD_LCTRL, plain(1)},
        {SDLK_c, SDL_SCANCODE_C, KMOD_RCTRL, plain(3)},
        {SDLK_z, SDL_SCANCODE_Z, KMOD_LCTRL, plain(26)},
        {SDLK_z, SDL_SCANCODE_Z, KMOD_LCTRL | KMOD_SHIFT, plain(25)},  // redo, as Ctrl+Y
        {SDLK_z, SDL_SCANCODE_Z, KMOD_RCTRL | KMOD_CAPS | KMOD_RSHIFT, plain(25)},
        {SDLK_y, SDL_SCANCODE_Y, KMOD_LCTRL, plain(25)},
        {SDLK_y, SDL_SCANCODE_Z, KMOD_LCTRL, plain(25)},  // a German layout: the key labelled Y
        {SDLK_z, SDL_SCANCODE_Z, KMOD_LCTRL | KMOD_LALT | KMOD_SHIFT, none},
        {SDLK_a, SDL_SCANCODE_Q, KMOD_LCTRL, plain(1)},  // the layout's letter counts
        {SDLK_a, SDL_SCANCODE_A, KMOD_LCTRL | KMOD_LALT, none},
        {SDLK_a, SDL_SCANCODE_A, 0, none},  // printable: from text input only
        {SDLK_a, SDL_SCANCODE_A, KMOD_SHIFT, none},
        {SDLK_1, SDL_SCANCODE_1, KMOD_LCTRL, none},
        {SDLK_SPACE, SDL_SCANCODE_SPACE, 0, none},
        {SDLK_UP, SDL_SCANCODE_UP, 0, ext(72)},
        {SDLK_LEFT, SDL_SCANCODE_LEFT, num, ext(75)},
        {SDLK_RIGHT, SDL_SCANCODE_RIGHT, KMOD_SHIFT, ext(77)},
        {SDLK_DOWN, SDL_SCANCODE_DOWN, 0, ext(80)},
        {SDLK_F1, SDL_SCANCODE_F1, 0, ext(59)},
        {SDLK_F5, SDL_SCANCODE_F5, 0, ext(63)},
        {SDLK_F10, SDL_SCANCODE_F10, 0, ext(68)},
        {SDLK_F11, SDL_SCANCODE_F11, 0, none},
        {SDLK_HOME, SDL_SCANCODE_HOME, 0, ext(71)},
        {SDLK_END, SDL_SCANCODE_END, 0, ext(79)},
        {SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, 0, ext(73)},
        {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, 0, ext(81)},
        {SDLK_INSERT, SDL_SCANCODE_INSERT, 0, ext(82)},
        {SDLK_DELETE, SDL_SCANCODE_DELETE, 0, ext(83)},
        // Keypad, NumLock off: the cursor keys.
        {SDLK_KP_8, SDL_SCANCODE_KP_8, 0, ext(72)},
        {SDLK_KP_2, SDL_SCANCODE_KP_2, 0, ext(80)},
        {SDLK_KP_4, SDL_SCANCODE_KP_4, 0, ext(75)},
        {SDLK_KP_6, SDL_SCANCODE_KP_6, 0, ext(77)},
        {SDLK_KP_7, SDL_SCANCODE_KP_7, 0, ext(71)},
        {SDLK_KP_1, SDL_SCANCODE_KP_1, 0, ext(79)},
        {SDLK_KP_9, SDL_SCANCODE_KP_9, 0, ext(73)},
        {SDLK_KP_3, SDL_SCANCODE_KP_3, 0, ext(81)},
        {SDLK_KP_0, SDL_SCANCODE_KP_0, 0, ext(82)},
        {SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, 0, ext(83)},
        {SDLK_KP_5, SDL_SCANCODE_KP_5, 0, none},
        // NumLock on: digits come as text.
        {SDLK_KP_8, SDL_SCANCODE_KP_8, num, none},
        {SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, num, none},
    };
    for (const Case& c : cases) {
        DosKey got = mapKeyDown(c.key, c.scan, c.mod);
        EXPECT_EQ(got, c.expected) << SDL_GetKeyName(c.key) << " mod " << c.mod << ": got kind "
                                   << int{got.kind} << " code " << int{got.code};
    }
}

// The browser's names for the same keys must type what the SDL host types;
// the browser's own shortcuts stay the browser's.
TEST(DomKeyDownMapping, Table) {
    struct Case {
        const char* code;
        const char* key;
        DomModifiers mod;
        DosKey expected;
        std::string text;
    };
    const DosKey none{DosKey::None, 0};
    auto plain = [](uint8_t c) { return DosKey{DosKey::Plain, c}; };
    auto ext = [](uint8_t c) { return DosKey{DosKey::Extended, c}; };
    DomModifiers no{}, num{}, ctrl{}, alt{}, ctrlAlt{}, altGr{}, ctrlShift{}, meta{}, shift{};
    num.numLock = true;
    ctrl.ctrl = ctrlAlt.ctrl = altGr.ctrl = ctrlShift.ctrl = true;
    alt.alt = ctrlAlt.alt = altGr.alt = true;
    altGr.altGraph = true;
    ctrlShift.shift = shift.shift = true;
    meta.meta = true;
    const Case cases[] = {
        {"Enter", "Enter", no, plain(13), ""},
        {"NumpadEnter", "Enter", num, plain(13), ""},
        {"Enter", "Enter", alt, {DosKey::ToggleFullscreen, 0}, ""},
        {"Escape", "Escape", no, plain(27), ""},
        {"Backspace", "Backspace", no, plain(8), ""},
        {"ArrowUp", "ArrowUp", no, ext(72), ""},
        {"ArrowLeft", "ArrowLeft", num, ext(75), ""},
        {"Delete", "Delete", no, ext(83), ""},
        {"PageDown", "PageDown", no, ext(81), ""},
        {"Home", "Home", shift, ext(71), ""},
        // Keypad: NumLock off gives the cursor keys, on gives digits as text.
        {"Numpad8", "ArrowUp", no, ext(72), ""},
        {"NumpadDecimal", "Delete", no, ext(83), ""},
        {"Numpad5", "Clear", no, none, ""},
        {"Numpad8", "8", num, none, "8"},
        // Letters: text, or the editor's Ctrl+Z and Ctrl+Y by the layout's letter.
        {"KeyA", "a", no, none, "a"},
        {"KeyA", "A", shift, none, "A"},
        {"KeyZ", "z", ctrl, plain(26), ""},
        {"KeyY", "Y", ctrl, plain(25), ""},
        {"KeyZ", "Z", ctrlShift, plain(25), ""},           // redo, as Ctrl+Y
        {"KeyW", "z", ctrl, plain(26), ""},                 // an AZERTY Z
        {"KeyZ", "\xD1\x8F", ctrl, plain(26), ""},         // a Cyrillic layout: the key's place
        {"KeyZ", "z", ctrlAlt, none, ""},
        {"Digit1", "1", no, none, "1"},
        {"Space", " ", no, none, " "},
        {"KeyE", "\xC3\xA9", no, none, "\x82"},          // a character of code page 437
        {"KeyQ", "@", altGr, none, "@"},                    // AltGr types, with Ctrl and Alt set
        {"KeyE", "\xE2\x82\xAC", altGr, none, ""},       // the euro sign has no code
        {"Quote", "Dead", no, none, ""},                    // a dead key types nothing yet
        {"ShiftLeft", "Shift", no, none, ""},
        {"", "Unidentified", no, none, ""},
        // The browser's: reload, address bar, new and closed tabs, new window,
        // tab switching, history, full screen, developer tools, help, focus.
        {"KeyR", "r", ctrl, none, ""},
        {"KeyR", "R", ctrlShift, none, ""},
        {"KeyL", "l", ctrl, none, ""},
        {"KeyT", "t", ctrl, none, ""},
        {"KeyW", "w", ctrl, none, ""},
        {"KeyN", "n", ctrl, none, ""},
        {"KeyQ", "a", ctrl, none, ""},                      // an AZERTY A: Ctrl+A, select all
        {"KeyR", "r", meta, none, ""},
        {"KeyZ", "z", meta, none, ""},
        {"Tab", "Tab", no, none, ""},
        {"Tab", "Tab", ctrl, none, ""},
        {"PageDown", "PageDown", ctrl, none, ""},
        {"ArrowLeft", "ArrowLeft", alt, none, ""},
        {"ArrowRight", "ArrowRight", alt, none, ""},
        {"Enter", "Enter", ctrl, none, ""},
        {"Digit1", "1", ctrl, none, ""},
        {"F1", "F1", no, none, ""},
        {"F5", "F5", no, none, ""},
        {"F5", "F5", ctrl, none, ""},
        {"F10", "F10", no, none, ""},
        {"F11", "F11", no, none, ""},
        {"F12", "F12", no, none, ""},
    };
    for (const Case& c : cases) {
        DomKeyDown got = mapDomKeyDown(c.code, c.key, c.mod);
        EXPECT_EQ(got.key, c.expected) << c.code << " " << c.key << ": got kind " << int{got.key.kind} << " code "
                                       << int{got.key.code};
        EXPECT_EQ(got.text, c.text) << c.code << " " << c.key;
    }
}

TEST(Cp437, UnicodeCharactersTable) {
    struct Case {
        char32_t c;
        int code;
    };
    const Case cases[] = {
        {U' ', 32},     {U'A', 65},     {U'~', 126},   {U'\u00C7', 128}, {U'\u00FC', 129},
        {U'\u00E9', 130}, {U'\u00E4', 132}, {U'\u00F1', 164}, {U'\u00A3', 156}, {U'\u20A7', 158},
        {U'\u2591', 176}, {U'\u2500', 196}, {U'\u2588', 219}, {U'\u03B1', 224}, {U'\u00DF', 225},
        {U'\u00B5', 230}, {U'\u221E', 236}, {U'\u00B1', 241}, {U'\u00B0', 248}, {U'\u00B7', 250},
        {U'\u25A0', 254}, {U'\u00A0', 255},
        {U'\t', -1},    {U'\x7F', -1},  {U'\u00E3', -1}, {U'\u20AC', -1}, {U'\U0001F600', -1},
        {U'\u263A', -1},  // the glyph of byte 1 is a control code when typed
    };
    for (const Case& c : cases) EXPECT_EQ(cp437FromUnicode(c.c), c.code) << std::hex << uint32_t{c.c};
}

TEST(Cp437, Utf8TextDropsWhatHasNoCode) {
    struct Case {
        const char* utf8;
        std::string cp437;
    };
    const Case cases[] = {
        {"abc", "abc"},
        {"\xC3\xA9t\xC3\xA9", "\x82t\x82"},          // été
        {"\xE2\x96\x91", "\xB0"},                    // a three-byte character
        {"a\xE2\x82\xAC" "b", "ab"},                 // the euro sign has no code
        {"\xF0\x9F\x98\x80!", "!"},                  // nor has an emoji
        {"\xC3", ""},                                // cut short
        {"\xFF" "a\x80" "b", "ab"},                  // stray bytes
        {"\xC0\xA1x", "x"},                          // over-long encoding of '!'
        {"\xED\xA0\x80y", "y"},                      // a surrogate
        {"\xC3x", "x"},                              // a lead byte without continuation
    };
    for (const Case& c : cases) EXPECT_EQ(utf8ToCp437(c.utf8), c.cp437) << c.utf8;
}

TEST(KeyQueue, ExtendedPairsStayWholeWhenTheQueueFills) {
    KeyQueue q;
    int accepted = 0;
    while (q.push('k')) ++accepted;
    EXPECT_EQ(accepted, 255);  // one slot tells full from empty
    EXPECT_FALSE(q.pushExtended(72));
    q.pop();
    EXPECT_FALSE(q.pushExtended(72));  // one free byte is not enough for a pair
    EXPECT_TRUE(q.push('z'));
    for (int i = 0; i < 253; ++i) EXPECT_EQ(q.pop(), 'k');
    EXPECT_TRUE(q.pushExtended(72));
    EXPECT_EQ(q.pop(), 'k');
    EXPECT_EQ(q.pop(), 'z');
    EXPECT_EQ(q.pop(), 0);
    EXPECT_EQ(q.pop(), 72);
    EXPECT_TRUE(q.empty());
}

// The editor takes its undo and redo codes (25, 26) out of the middle of
// the queue; an extended key whose scan code is 25 or 26 (Alt+P, Alt+[)
// must stay whole, and everything else in its order.
TEST(KeyQueue, TakeFirstLeavesTheRestInOrder) {
    struct Case {
        const char* what;
        std::string queued;  // "\0" + scan code: an extended pair
        int taken;
        std::string left;
    };
    using namespace std::string_literals;
    const Case cases[] = {
        {"empty", "", -1, ""},
        {"none wanted", "ab"s, -1, "ab"s},
        {"behind a letter", "c\x1A"s, 26, "c"s},
        {"between letters", "c\x19" "d\x1A"s, 25, "cd\x1A"s},
        {"first of two", "\x1A\x19"s, 26, "\x19"s},
        {"scan codes are no keys", "\0\x1A\0\x19"s, -1, "\0\x1A\0\x19"s},
        {"after a pair", "\0\x1A\x19"s, 25, "\0\x1A"s},
        {"before a pair", "\x1A\0\x19x"s, 26, "\0\x19x"s},
    };
    auto wanted = [](uint8_t c) { return c == 25 || c == 26; };
    // Each case once from the start of the buffer and once across its wrap.
    for (unsigned offset : {0u, 250u}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(offset));
            KeyQueue q;
            for (unsigned i = 0; i < offset; ++i) q.push('k');
            for (unsigned i = 0; i < offset; ++i) q.pop();
            for (size_t i = 0; i < c.queued.size(); ++i) {
                if (c.queued[i] == '\0')
                    ASSERT_TRUE(q.pushExtended(static_cast<uint8_t>(c.queued[++i])));
                else
                    ASSERT_TRUE(q.push(static_cast<uint8_t>(c.queued[i])));
            }
            EXPECT_EQ(q.takeFirst(wanted), c.taken);
            std::string left;
            while (!q.empty()) left.push_back(static_cast<char>(q.pop()));
            EXPECT_EQ(left, c.left);
        }
    }
}

TEST(KeyQueue, KeepsOrderAcrossTheWrap) {
    KeyQueue q;
    for (int round = 0; round < 600; ++round) {
        ASSERT_TRUE(q.push(static_cast<uint8_t>(round)));
        ASSERT_TRUE(q.pushExtended(static_cast<uint8_t>(round + 1)));
        EXPECT_EQ(q.pop(), static_cast<uint8_t>(round));
        EXPECT_EQ(q.pop(), 0);
        EXPECT_EQ(q.pop(), static_cast<uint8_t>(round + 1));
        EXPECT_TRUE(q.empty());
    }
    q.push(1);
    q.clear();
    EXPECT_TRUE(q.empty());
}

}  // namespace
}  // namespace vexilo
