// The magnified cells of the editor grid and their preview pixels.
#include "editor/editing_ops.h"
#include "editor/editor_layout.h"
#include "ui/colour_map.h"
#include "ui/graph/graph.h"
#include "ui/viewport.h"

namespace vexilo {
namespace {

// The inside takes the pixel's colour, or a clear pixel gets its white X
// and a black preview; both need the white outline already in place.
void paintCellInside(int x, int y, const Rect& c, uint8_t v) {
    if (v < ClearPixel) {
        int colour = colourMap[v];
        SetFillPattern(solidPattern, colour);
        PutPixel(previewX(x), previewY(y), colour);
        FloodFill(c.x1 + 1, c.y1 + 1, colourMap[15]);
    } else {
        PutPixel(previewX(x), previewY(y), colourMap[0]);
        Line(c.x1, c.y1, c.x2, c.y2);
        Line(c.x1, c.y2, c.x2, c.y1);
    }
}

}  // namespace

void drawEditorCell(int x, int y) {
    const Rect c = editorCellRect(x, y);
    const uint8_t v = recordBuffer.pixels.at(x, y);
    SetColor(colourMap[15]);
    clearArea(c);
    Rectangle(c.x1, c.y1, c.x2, c.y2);
    // A full redraw leaves the colour of the last cell's pixel current; the
    // position readout is drawn in it.
    if (v < ClearPixel) SetColor(colourMap[v]);
    paintCellInside(x, y, c, v);
}

void updateEditorCell(int x, int y) {
    const Rect c = editorCellRect(x, y);
    SetColor(colourMap[15]);
    clearArea(c.inset(1));
    paintCellInside(x, y, c, recordBuffer.pixels.at(x, y));
}

void redrawEditorGrid() {
    for (int x = 1; x <= IconSize; ++x)
        for (int y = 1; y <= IconSize; ++y) drawEditorCell(x, y);
}

}  // namespace vexilo
