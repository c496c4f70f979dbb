// Placeholder until the editor lands.
#include "editor/editor.h"

namespace vexilo {
void editIcon(int32_t) {}
}  // namespace vexilo
