// SDL key-down events to the codes of a DOS keyboard buffer. Printable
// characters come from text input (see cp437.h), never from here.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace vexilo {

struct DosKey {
    enum Kind : uint8_t { None, Plain, Extended, ToggleFullscreen };
    Kind kind;
    uint8_t code;  // Plain: the byte; Extended: the scan code after the 0
    bool operator==(const DosKey&) const = default;
};

DosKey mapKeyDown(SDL_Keycode key, SDL_Scancode scancode, uint16_t modifiers);

}  // namespace vexilo
