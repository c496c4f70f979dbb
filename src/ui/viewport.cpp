/*
 * Points the graphics library's viewport at named areas. Clearing an area leaves the full screen
 * selected, so a caller drawing in the panel must select it again.
 */
#include "ui/viewport.h"

#include "ui/graph/graph.h"

namespace vexilo {

Rect fullScreenArea() { return {0, 0, GetMaxX(), GetMaxY()}; }
Rect bottomPanelArea() { return {0, BottomPanelTop, GetMaxX(), GetMaxY()}; }

void setViewPort(const Rect& area) { SetViewPort(area.x1, area.y1, area.x2, area.y2, true); }
void useFullScreen() { setViewPort(fullScreenArea()); }
void useBottomPanel() { setViewPort(bottomPanelArea()); }

void clearArea(const Rect& area) {
    setViewPort(area);
    ClearViewPort();
    useFullScreen();
}

}  // namespace vexilo
