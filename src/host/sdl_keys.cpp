#include "host/sdl_keys.h"

namespace vexilo {
namespace {

constexpr DosKey plain(uint8_t c) { return {DosKey::Plain, c}; }
constexpr DosKey extended(uint8_t c) { return {DosKey::Extended, c}; }
constexpr DosKey none() { return {DosKey::None, 0}; }

// The keypad's second meaning when NumLock is off; with it on the digits
// arrive as text.
DosKey keypad(SDL_Scancode sc) {
    switch (sc) {
    case SDL_SCANCODE_KP_8: return extended(72);
    case SDL_SCANCODE_KP_2: return extended(80);
    case SDL_SCANCODE_KP_4: return extended(75);
    case SDL_SCANCODE_KP_6: return extended(77);
    case SDL_SCANCODE_KP_7: return extended(71);
    case SDL_SCANCODE_KP_1: return extended(79);
    case SDL_SCANCODE_KP_9: return extended(73);
    case SDL_SCANCODE_KP_3: return extended(81);
    case SDL_SCANCODE_KP_0: return extended(82);
    case SDL_SCANCODE_KP_PERIOD: return extended(83);
    default: return none();
    }
}

}  // namespace

DosKey mapKeyDown(SDL_Keycode key, SDL_Scancode sc, uint16_t mod) {
    const bool alt = (mod & KMOD_ALT) != 0;
    const bool ctrl = (mod & KMOD_CTRL) != 0;
    if (key == SDLK_RETURN || key == SDLK_KP_ENTER || sc == SDL_SCANCODE_KP_ENTER)
        return alt ? DosKey{DosKey::ToggleFullscreen, 0} : plain(13);
    if ((mod & KMOD_NUM) == 0) {
        DosKey k = keypad(sc);
        if (k.kind != DosKey::None) return k;
    }
    switch (key) {
    case SDLK_ESCAPE: return plain(27);
    case SDLK_BACKSPACE: return plain(8);
    case SDLK_TAB: return plain(9);
    case SDLK_UP: return extended(72);
    case SDLK_DOWN: return extended(80);
    case SDLK_LEFT: return extended(75);
    case SDLK_RIGHT: return extended(77);
    case SDLK_HOME: return extended(71);
    case SDLK_END: return extended(79);
    case SDLK_PAGEUP: return extended(73);
    case SDLK_PAGEDOWN: return extended(81);
    case SDLK_INSERT: return extended(82);
    case SDLK_DELETE: return extended(83);
    default: break;
    }
    if (key >= SDLK_F1 && key <= SDLK_F10) return extended(static_cast<uint8_t>(59 + (key - SDLK_F1)));
    if (ctrl && !alt && key >= SDLK_a && key <= SDLK_z) return plain(static_cast<uint8_t>(1 + (key - SDLK_a)));
    return none();
}

}  // namespace vexilo
