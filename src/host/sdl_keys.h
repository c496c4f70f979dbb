// SDL key-down events to the codes of a DOS keyboard buffer, through the
// hosts' shared table (pc_keys.h).
#pragma once

#include <SDL.h>

#include <cstdint>

#include "host/pc_keys.h"

namespace vexilo {

DosKey mapKeyDown(SDL_Keycode key, SDL_Scancode scancode, uint16_t modifiers);

}  // namespace vexilo
