// Placeholder until the main screen lands.
#include "shell/main_screen.h"

namespace vexilo {
void redrawMainScreen() {}
void commandLoop() {}
}  // namespace vexilo
