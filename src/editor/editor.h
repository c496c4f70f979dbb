// The magnified pixel editor: icon n of the work file opens in recordBuffer,
// is painted with both mouse buttons, and is written back on "Save changes
// and exit" or left as it was on "Abort changes and exit". Either way the
// screen is left cleared, full-screen viewport, cursor hidden. An icon that
// does not exist only moves the cursor. Of the keys it takes only undo
// (Ctrl+Z, code 26) and redo (Ctrl+Y or Ctrl+Shift+Z, code 25); every other
// key stays queued for the main loop.
#pragma once

#include <cstdint>

namespace vexilo {

void editIcon(int32_t n);

// The editor's globals as at program start: no session, an empty undo
// history and the dot generator at its start.
void resetEditor();

}  // namespace vexilo
