// The command loop's state that the commands below it read and change.
// It sits here, below the shell, so that the library commands, the cell
// drawing and the prompt can reach it without an upward dependency.
#pragma once

#include <cstdint>
#include <string_view>

namespace vexilo {

inline constexpr uint8_t NoCommand = 1;
inline constexpr std::string_view commandKeys = "LSFXERDUCAQ";

extern int32_t selectedIcon;  // 0 = none
extern int32_t framedIcon;    // the cell that carries the frame, 0 = none
extern uint8_t commandKey;
extern uint8_t extendedKey;

}  // namespace vexilo
