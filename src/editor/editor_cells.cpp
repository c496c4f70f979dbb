// The magnified cells of the editor grid and their preview pixels.
#include "editor/editing_ops.h"
#include "editor/editor_screen.h"
#include "ui/colour_map.h"
#include "ui/graph/graph.h"

namespace vexilo {
namespace {

struct CellRect {
    int l, t, r, b;
};

CellRect cellRect(int x, int y) { return {10 * x + 20, 10 * y + 50, 10 * x + 30, 10 * y + 60}; }

// The inside takes the pixel's colour, or a clear pixel gets its white X
// and a black preview; both need the white outline already in place.
void paintCellInside(int x, int y, const CellRect& c, uint8_t v) {
    if (v < ClearPixel) {
        int colour = colourMap[v];
        SetFillPattern(solidPattern, colour);
        PutPixel(x + 20, y + 20, colour);
        FloodFill(c.l + 1, c.t + 1, colourMap[15]);
    } else {
        PutPixel(x + 20, y + 20, colourMap[0]);
        Line(c.l, c.t, c.r, c.b);
        Line(c.l, c.b, c.r, c.t);
    }
}

}  // namespace

void drawEditorCell(int x, int y) {
    const CellRect c = cellRect(x, y);
    const uint8_t v = recordBuffer.pixels.at(x, y);
    SetColor(colourMap[15]);
    clearArea(c.l, c.t, c.r, c.b);
    Rectangle(c.l, c.t, c.r, c.b);
    // A full redraw leaves the colour of the last cell's pixel current; the
    // position readout is drawn in it.
    if (v < ClearPixel) SetColor(colourMap[v]);
    paintCellInside(x, y, c, v);
}

void updateEditorCell(int x, int y) {
    const CellRect c = cellRect(x, y);
    SetColor(colourMap[15]);
    clearArea(c.l + 1, c.t + 1, c.r - 1, c.b - 1);
    paintCellInside(x, y, c, recordBuffer.pixels.at(x, y));
}

void redrawEditorGrid() {
    for (int x = 1; x <= IconSize; ++x)
        for (int y = 1; y <= IconSize; ++y) drawEditorCell(x, y);
}

}  // namespace vexilo
