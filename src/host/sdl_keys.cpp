/*
 * Turns an SDL key-down into a DOS key code in two steps. The key is first classed as a PcKey, by
 * scan code for the keypad and by symbol for the rest, then handed with its character and
 * modifiers to the shared dosKeyDown. No state is kept between calls.
 */
#include "host/sdl_keys.h"

namespace vexilo {
namespace {

struct SdlName {
    SDL_Keycode sym;
    PcKey key;
};

// Each symbol appears once, so the order of entries does not matter. Keys missing here and outside
// a to z, such as F11, become PcKey::None.
constexpr SdlName Names[] = {
    {SDLK_RETURN, PcKey::Enter},     {SDLK_KP_ENTER, PcKey::KeypadEnter}, {SDLK_ESCAPE, PcKey::Escape},
    {SDLK_BACKSPACE, PcKey::Backspace}, {SDLK_TAB, PcKey::Tab},           {SDLK_UP, PcKey::Up},
    {SDLK_DOWN, PcKey::Down},        {SDLK_LEFT, PcKey::Left},            {SDLK_RIGHT, PcKey::Right},
    {SDLK_HOME, PcKey::Home},        {SDLK_END, PcKey::End},              {SDLK_PAGEUP, PcKey::PageUp},
    {SDLK_PAGEDOWN, PcKey::PageDown}, {SDLK_INSERT, PcKey::Insert},       {SDLK_DELETE, PcKey::Delete},
    {SDLK_F1, PcKey::F1},            {SDLK_F2, PcKey::F2},                {SDLK_F3, PcKey::F3},
    {SDLK_F4, PcKey::F4},            {SDLK_F5, PcKey::F5},                {SDLK_F6, PcKey::F6},
    {SDLK_F7, PcKey::F7},            {SDLK_F8, PcKey::F8},                {SDLK_F9, PcKey::F9},
    {SDLK_F10, PcKey::F10},
};

// The keypad is told by its scan codes: with NumLock off SDL may report
// the cursor key's symbol for them.
struct SdlKeypad {
    SDL_Scancode scancode;
    PcKey key;
};

constexpr SdlKeypad Keypad[] = {
    {SDL_SCANCODE_KP_0, PcKey::Keypad0}, {SDL_SCANCODE_KP_1, PcKey::Keypad1},
    {SDL_SCANCODE_KP_2, PcKey::Keypad2}, {SDL_SCANCODE_KP_3, PcKey::Keypad3},
    {SDL_SCANCODE_KP_4, PcKey::Keypad4}, {SDL_SCANCODE_KP_5, PcKey::Keypad5},
    {SDL_SCANCODE_KP_6, PcKey::Keypad6}, {SDL_SCANCODE_KP_7, PcKey::Keypad7},
    {SDL_SCANCODE_KP_8, PcKey::Keypad8}, {SDL_SCANCODE_KP_9, PcKey::Keypad9},
    {SDL_SCANCODE_KP_PERIOD, PcKey::KeypadPeriod},
};

PcKey pcKey(SDL_Keycode sym, SDL_Scancode sc, bool numLock) {
    if (sc == SDL_SCANCODE_KP_ENTER) return PcKey::KeypadEnter;
    // This must run before the symbol search: keypad 7 reported as SDLK_HOME would otherwise match
    // Home instead of Keypad7.
    if (!numLock)
        for (const SdlKeypad& k : Keypad)
            if (k.scancode == sc) return k.key;
    for (const SdlName& n : Names)
        if (n.sym == sym) return n.key;
    // All letters share one PcKey; the character passed beside it tells them apart.
    if (sym >= SDLK_a && sym <= SDLK_z) return PcKey::Letter;
    return PcKey::None;
}

}  // namespace

DosKey mapKeyDown(SDL_Keycode key, SDL_Scancode sc, uint16_t mod) {
    // Each KMOD mask covers both left and right keys, so either one counts.
    const PcModifiers m{(mod & KMOD_ALT) != 0, (mod & KMOD_CTRL) != 0, (mod & KMOD_NUM) != 0,
                        (mod & KMOD_SHIFT) != 0};
    // The cast keeps the low byte: SDLK_a gives 'a', while SDLK_F1 (0x4000003A) leaves 0x3A, which
    // is not its character.
    return dosKeyDown(pcKey(key, sc, m.numLock), static_cast<char>(key), m);
}

}  // namespace vexilo
