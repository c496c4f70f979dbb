#include "editor/editor_screen.h"

#include <string_view>

#include "dos/short_string.h"
#include "library/icon_record.h"
#include "ui/colour_map.h"
#include "ui/graph/graph.h"
#include "ui/widgets.h"

namespace vexilo {
namespace {

constexpr std::string_view Heading = "Icon Editor Commands";
constexpr std::string_view CommandLabels[7] = {
    "Save changes and exit",   "Abort changes and exit", "Flood fill to current color",
    "Flip on vertical axis",   "Flip on horizontal axis", "Rotate 90 degrees",
    "Random dot in current color"};

}  // namespace

void fullScreen() { SetViewPort(0, 0, GetMaxX(), GetMaxY(), true); }

void clearArea(int x1, int y1, int x2, int y2) {
    SetViewPort(x1, y1, x2, y2, true);
    ClearViewPort();
    fullScreen();
}

void drawEditorLayout() {
    SetColor(colourMap[5]);
    OutTextXY(410, 45, Heading);
    Line(410, 55, 410 + TextWidth(Heading), 55);

    SetColor(colourMap[15]);
    for (int k = 0; k < 7; ++k) OutTextXY(420, 65 + 10 * k, CommandLabels[k]);
    for (int k = 0; k < 7; ++k)
        drawButton(400, static_cast<int16_t>(67 + 10 * k), 410, static_cast<int16_t>(75 + 10 * k), 7);

    for (int k = 0; k < 16; ++k)
        drawButton(static_cast<int16_t>(25 * k + 5), 375, static_cast<int16_t>(25 * k + 23), 395,
                   static_cast<uint8_t>(k));
    drawButton(405, 375, 423, 395, 0);
    SetColor(White);
    Line(407, 377, 421, 393);
    Line(407, 393, 421, 377);

    SetColor(colourMap[4]);
    OutTextXY(400, 200, "Left Button Color :");
    OutTextXY(400, 300, "Right Button Color:");
}

void drawColourBox(int top, uint8_t slot) {
    clearArea(510, top, 560, top + 50);
    Rectangle(510, top, 560, top + 50);
    if (slot < ClearPixel) {
        SetFillPattern(solidPattern, colourMap[slot]);
        FloodFill(520, top + 10, colourMap[15]);
    } else {
        Line(510, top, 560, top + 50);
        Line(510, top + 50, 560, top);
    }
}

void showPosition(int x, int y) {
    SetViewPort(100, 1, 500, 20, true);
    ClearViewPort();
    ShortString text = ShortString("X=") + numberText(x).view();
    text += ", Y=";
    text += numberText(y).view();
    OutTextXY(1, 1, text);
}

}  // namespace vexilo
