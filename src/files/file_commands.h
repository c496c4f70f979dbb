// Save, Export, Load and List: the commands that move icons between the
// library and icon files.
#pragma once

#include <cstdint>

#include "dos/short_string.h"
#include "library/command_state.h"

namespace vexilo {

// 'S'; asks for a full redraw, and leaves RedrawAllKey in commandKey
After saveLibrary();
void exportIcon(int32_t n);  // 'X'; nothing for a number that names no icon
void loadIconFile();         // 'L'; appends the file's icons, all live
void listIconFiles();        // 'F'; until a key is pressed

// The name of file number `number` of a Save series: the number, in decimal,
// replaces the fifth character from the end; a shorter name gets it before
// its last '.'.
ShortString numberedFileName(const ShortString& name, int32_t number);

}  // namespace vexilo
