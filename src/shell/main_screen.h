#pragma once

namespace vexilo {

void redrawMainScreen();
void commandLoop();

}  // namespace vexilo
