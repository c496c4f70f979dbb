// The list of the icon files in iconDir, shown by Load, List and Export.
#pragma once

namespace vexilo {

// Clears the screen and lists the icon files of iconDir; beeps beepCount
// times for each new line that no longer fits. Returns the last line's y.
int drawFileList(int beepCount);

}  // namespace vexilo
