// The magnified pixel editor: icon n of the work file opens in recordBuffer,
// is painted with both mouse buttons, and is written back on "Save changes
// and exit" or left as it was on "Abort changes and exit". Either way the
// screen is left cleared, full-screen viewport, cursor hidden. An icon that
// does not exist only moves the cursor. The editor reads no keys.
#pragma once

#include <cstdint>

namespace vexilo {

void editIcon(int32_t n);

}  // namespace vexilo
