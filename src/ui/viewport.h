// The viewports the screens come back to: the whole screen, and the bottom
// panel, where a running command writes its messages and the main screen
// draws its menu bar. Clipping is always on.
#pragma once

#include "ui/rect.h"

namespace vexilo {

inline constexpr int BottomPanelTop = 421;

Rect fullScreenArea();   // (0, 0)-(GetMaxX, GetMaxY)
Rect bottomPanelArea();  // (0, 421)-(GetMaxX, GetMaxY)

void setViewPort(const Rect& area);
void useFullScreen();
void useBottomPanel();
// The area cleared through a viewport of its own; the whole screen is the
// viewport afterwards.
void clearArea(const Rect& area);

}  // namespace vexilo
