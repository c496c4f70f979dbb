#include "library/command_state.h"

namespace vexilo {

int16_t selectedIcon = 0;
int16_t framedIcon = 0;
uint8_t commandKey = NoCommand;
uint8_t extendedKey = 0;

}  // namespace vexilo
