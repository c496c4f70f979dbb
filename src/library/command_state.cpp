/*
 * Holds the command loop's shared variables; their initial values and those in resetCommandState
 * must match.
 */
#include "library/command_state.h"

namespace vexilo {

int32_t selectedIcon = 0;
int32_t framedIcon = 0;
uint8_t commandKey = NoCommand;
uint8_t extendedKey = 0;

void resetCommandState() {
    selectedIcon = 0;
    framedIcon = 0;
    commandKey = NoCommand;
    extendedKey = 0;
}

}  // namespace vexilo
