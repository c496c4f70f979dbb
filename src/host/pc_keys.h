// The keys of a PC keyboard that reach the program as codes of their own,
// whatever the host calls them, and the DOS keyboard-buffer codes they give.
// Each host names its keys in its own terms and maps them here, so every
// host types the same codes. Printable characters come from each host's
// text (see cp437.h), never from here.
#pragma once

#include <cstdint>

namespace vexilo {

enum class PcKey : uint8_t {
    None,
    Enter, KeypadEnter, Escape, Backspace, Tab,
    Up, Down, Left, Right, Home, End, PageUp, PageDown, Insert, Delete,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10,
    // The keypad keys that have a cursor meaning when NumLock is off.
    Keypad0, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9, KeypadPeriod,
    Letter,  // a..z as the keyboard layout gives it (Ctrl+letter)
};

struct PcModifiers {
    bool alt = false;
    bool ctrl = false;
    bool numLock = false;
    bool shift = false;
};

struct DosKey {
    enum Kind : uint8_t { None, Plain, Extended, ToggleFullscreen };
    Kind kind;
    uint8_t code;  // Plain: the byte; Extended: the scan code after the 0
    bool operator==(const DosKey&) const = default;
};

// letter is 'a'..'z' for PcKey::Letter and ignored otherwise.
DosKey dosKeyDown(PcKey key, char letter, PcModifiers modifiers);

}  // namespace vexilo
