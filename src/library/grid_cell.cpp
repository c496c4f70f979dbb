#include "library/grid_cell.h"

#include "library/command_state.h"
#include "library/icon_record.h"
#include "library/work_file.h"
#include "ui/graph/graph.h"

namespace vexilo {
namespace {

// Deleted and missing icons show this label; light grey so that it reads on
// the black square whether the cell is selected or not.
constexpr int LabelColour = LightGray;

void drawInnerSquare(int x, int y) {
    Line(x + 2, y + 2, x + 29, y + 2);
    Line(x + 29, y + 2, x + 29, y + 29);
    Line(x + 29, y + 29, x + 2, y + 29);
    Line(x + 2, y + 29, x + 2, y + 2);
}

void drawOuterSquare(int x, int y) {
    Line(x + 1, y + 1, x + 30, y + 1);
    Line(x + 30, y + 1, x + 30, y + 30);
    Line(x + 30, y + 30, x + 1, y + 30);
    Line(x + 1, y + 30, x + 1, y + 1);
}

void drawPicture(int x, int y) {
    // Pixel (px, py) goes to (x + px, y + py); the picture is stored column
    // by column. Only colour slots are drawn: ClearPixel, and any larger
    // byte an icon file may have brought in, leave the screen as it was.
    static_assert(ClearPixel == colourMap.size());
    PutPixelBlock(x + 1, y + 1, IconSize, IconSize, recordBuffer.pixels.bytes.data(), colourMap);
}

void drawLabel(int x, int y) {
    // Row by row, along the framebuffer's rows; the square is the same.
    for (int py = 1; py <= IconSize; ++py)
        for (int px = 1; px <= IconSize; ++px) PutPixel(x + px, y + py, Black);
    SetColor(LabelColour);
    OutTextXY(x + 2, y + 2, " un- ");
    OutTextXY(x + 2, y + 15, " def ");
}

}  // namespace

void drawCell(int32_t n) {
    // A cell off the screen draws nothing, but its icon is read all the
    // same: the record buffer holds icon n afterwards either way.
    if (!cellOnScreen(n)) {
        if (n <= iconCount()) readIcon(n);
        SetColor(colourMap[15]);
        return;
    }
    const int x = cellX(n);
    const int y = cellY(n);
    const bool selected = n == selectedIcon;
    if (!selected) {
        SetColor(colourMap[0]);
        drawInnerSquare(x, y);
        drawOuterSquare(x, y);
    }
    if (n <= iconCount()) {
        readIcon(n);
        if (recordBuffer.deleted == 0)
            drawPicture(x, y);
        else
            drawLabel(x, y);
    } else {
        drawLabel(x, y);
    }
    if (selected) {
        SetColor(Yellow);
        drawInnerSquare(x, y);
        SetColor(LightGreen);
        drawOuterSquare(x, y);
    }
    SetColor(colourMap[15]);
}

}  // namespace vexilo
