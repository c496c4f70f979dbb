#include "host/pc_keys.h"

#include <cstddef>

namespace vexilo {
namespace {

struct KeyCode {
    PcKey key;
    DosKey code;
};

constexpr DosKey plain(uint8_t c) { return {DosKey::Plain, c}; }
constexpr DosKey extended(uint8_t c) { return {DosKey::Extended, c}; }

constexpr KeyCode Keys[] = {
    {PcKey::Enter, plain(13)},      {PcKey::KeypadEnter, plain(13)}, {PcKey::Escape, plain(27)},
    {PcKey::Backspace, plain(8)},   {PcKey::Tab, plain(9)},          {PcKey::Up, extended(72)},
    {PcKey::Down, extended(80)},    {PcKey::Left, extended(75)},     {PcKey::Right, extended(77)},
    {PcKey::Home, extended(71)},    {PcKey::End, extended(79)},      {PcKey::PageUp, extended(73)},
    {PcKey::PageDown, extended(81)}, {PcKey::Insert, extended(82)},  {PcKey::Delete, extended(83)},
    {PcKey::F1, extended(59)},      {PcKey::F2, extended(60)},       {PcKey::F3, extended(61)},
    {PcKey::F4, extended(62)},      {PcKey::F5, extended(63)},       {PcKey::F6, extended(64)},
    {PcKey::F7, extended(65)},      {PcKey::F8, extended(66)},       {PcKey::F9, extended(67)},
    {PcKey::F10, extended(68)},
};

// The keypad's second meaning when NumLock is off; with it on the digits
// arrive as text. Keypad 5 has none.
constexpr KeyCode KeypadCursor[] = {
    {PcKey::Keypad8, extended(72)}, {PcKey::Keypad2, extended(80)}, {PcKey::Keypad4, extended(75)},
    {PcKey::Keypad6, extended(77)}, {PcKey::Keypad7, extended(71)}, {PcKey::Keypad1, extended(79)},
    {PcKey::Keypad9, extended(73)}, {PcKey::Keypad3, extended(81)}, {PcKey::Keypad0, extended(82)},
    {PcKey::KeypadPeriod, extended(83)},
};

constexpr DosKey NoKey{DosKey::None, 0};

template <std::size_t N>
DosKey lookUp(const KeyCode (&table)[N], PcKey key) {
    for (const KeyCode& k : table)
        if (k.key == key) return k.code;
    return NoKey;
}

}  // namespace

DosKey dosKeyDown(PcKey key, char letter, PcModifiers mod) {
    if (key == PcKey::Enter || key == PcKey::KeypadEnter)
        return mod.alt ? DosKey{DosKey::ToggleFullscreen, 0} : plain(13);
    // Ctrl+Shift+Z is redo, as Ctrl+Y is: it is queued as Ctrl+Y's 25, so
    // that the editor can tell it from Ctrl+Z's 26.
    if (key == PcKey::Letter && letter == 'z' && mod.ctrl && mod.shift && !mod.alt) return plain(25);
    if (key == PcKey::Letter)
        return mod.ctrl && !mod.alt && letter >= 'a' && letter <= 'z' ? plain(static_cast<uint8_t>(1 + (letter - 'a')))
                                                                     : NoKey;
    if (key >= PcKey::Keypad0 && key <= PcKey::KeypadPeriod) return mod.numLock ? NoKey : lookUp(KeypadCursor, key);
    return lookUp(Keys, key);
}

}  // namespace vexilo
