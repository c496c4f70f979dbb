// The command loop's state that the commands below it read and change: the
// cell drawing and Add blank read and set the selection, the file-name
// prompt reads its keys into commandKey and extendedKey, Save leaves
// RedrawAllKey there. So it sits here, below the shell. The menu letters,
// which only the shell reads, are in shell/main_screen_layout.h.
#pragma once

#include <cstdint>

namespace vexilo {

inline constexpr uint8_t NoCommand = 1;
// Typed, or left by Save, it asks the command loop for a full redraw.
inline constexpr uint8_t RedrawAllKey = 255;

// What the command loop does once a command of its inner loop has run.
enum class After : uint8_t { Stay, RedrawAll };

extern int32_t selectedIcon;  // 0 = none
extern int32_t framedIcon;    // the cell that carries the frame, 0 = none
extern uint8_t commandKey;
extern uint8_t extendedKey;

// All four as at program start.
void resetCommandState();

}  // namespace vexilo
