/*
 * Gives the keyboard-buffer code for a key and its modifiers. dosKeyDown first settles the keys
 * whose meaning depends on a modifier: Enter, letters and the keypad. The rest go through the
 * fixed table. A key that gives no code here comes back as NoKey, which leaves the host free to
 * use its text.
 */
#include "host/pc_keys.h"

#include <cstddef>

#include "host/dos_key_codes.h"

namespace vexilo {
namespace {

struct KeyCode {
    PcKey key;
    DosKey code;
};

constexpr DosKey plain(uint8_t c) { return {DosKey::Plain, c}; }
constexpr DosKey extended(uint8_t c) { return {DosKey::Extended, c}; }


constexpr KeyCode Keys[] = {
    {PcKey::Enter, plain(DosCode::Enter)},
    {PcKey::KeypadEnter, plain(DosCode::Enter)},
    {PcKey::Escape, plain(DosCode::Escape)},
    {PcKey::Backspace, plain(DosCode::Backspace)},
    {PcKey::Tab, plain(DosCode::Tab)},
    {PcKey::Up, extended(ScanCode::Up)},
    {PcKey::Down, extended(ScanCode::Down)},
    {PcKey::Left, extended(ScanCode::Left)},
    {PcKey::Right, extended(ScanCode::Right)},
    {PcKey::Home, extended(ScanCode::Home)},
    {PcKey::End, extended(ScanCode::End)},
    {PcKey::PageUp, extended(ScanCode::PageUp)},
    {PcKey::PageDown, extended(ScanCode::PageDown)},
    {PcKey::Insert, extended(ScanCode::Insert)},
    {PcKey::Delete, extended(ScanCode::Delete)},
    {PcKey::F1, extended(ScanCode::function(1))},
    {PcKey::F2, extended(ScanCode::function(2))},
    {PcKey::F3, extended(ScanCode::function(3))},
    {PcKey::F4, extended(ScanCode::function(4))},
    {PcKey::F5, extended(ScanCode::function(5))},
    {PcKey::F6, extended(ScanCode::function(6))},
    {PcKey::F7, extended(ScanCode::function(7))},
    {PcKey::F8, extended(ScanCode::function(8))},
    {PcKey::F9, extended(ScanCode::function(9))},
    {PcKey::F10, extended(ScanCode::function(10))},
};

// The keypad's second meaning when NumLock is off; with it on the digits
// arrive as text. Keypad 5 has none.
constexpr KeyCode KeypadCursor[] = {
    {PcKey::Keypad8, extended(ScanCode::Up)},     {PcKey::Keypad2, extended(ScanCode::Down)},
    {PcKey::Keypad4, extended(ScanCode::Left)},   {PcKey::Keypad6, extended(ScanCode::Right)},
    {PcKey::Keypad7, extended(ScanCode::Home)},   {PcKey::Keypad1, extended(ScanCode::End)},
    {PcKey::Keypad9, extended(ScanCode::PageUp)}, {PcKey::Keypad3, extended(ScanCode::PageDown)},
    {PcKey::Keypad0, extended(ScanCode::Insert)}, {PcKey::KeypadPeriod, extended(ScanCode::Delete)},
};

constexpr DosKey NoKey{DosKey::None, 0};

// N comes from the array, so tables of different lengths share this search. A key without a row,
// such as Keypad5, gives NoKey.
template <std::size_t N>
DosKey lookUp(const KeyCode (&table)[N], PcKey key) {
    for (const KeyCode& k : table)
        if (k.key == key) return k.code;
    return NoKey;
}

}  // namespace

DosKey dosKeyDown(PcKey key, char letter, PcModifiers mod) {
    // Enter is settled ahead of the table, since with Alt it becomes ToggleFullscreen, which
    // carries no code.
    if (key == PcKey::Enter || key == PcKey::KeypadEnter)
        return mod.alt ? DosKey{DosKey::ToggleFullscreen, 0} : plain(DosCode::Enter);
    // Ctrl+Shift+Z is redo, as Ctrl+Y is: it is queued as Ctrl+Y's code, so
    // that the editor can tell it from Ctrl+Z's.
    if (key == PcKey::Letter && letter == 'z' && mod.ctrl && mod.shift && !mod.alt) return plain(DosCode::CtrlY);
    // Ctrl+A to Ctrl+Z give 1 to 26: c is 1 + 2 = 3. Ctrl+Shift+Z must be caught above, or it
    // would give 26 here. Ctrl with Alt gives nothing, since AltGr can arrive as that pair.
    if (key == PcKey::Letter)
        return mod.ctrl && !mod.alt && letter >= 'a' && letter <= 'z' ? plain(static_cast<uint8_t>(1 + (letter - 'a')))
                                                                     : NoKey;
    // The range test relies on the keypad keys standing together in PcKey, from Keypad0 to
    // KeypadPeriod.
    if (key >= PcKey::Keypad0 && key <= PcKey::KeypadPeriod) return mod.numLock ? NoKey : lookUp(KeypadCursor, key);
    return lookUp(Keys, key);
}

}  // namespace vexilo
