/*
 * Draws the fixed parts of the editor screen. The layout and the readout each keep the drawing
 * state and set what they need inside it. The colour box does neither: it outlines in the caller's
 * colour and leaves its fill pattern set.
 */
#include "editor/editor_screen.h"

#include "dos/short_string.h"
#include "editor/editor_commands.h"
#include "library/icon_record.h"
#include "ui/colour_map.h"
#include "ui/drawing_state.h"
#include "ui/graph/graph.h"
#include "ui/viewport.h"
#include "ui/widgets.h"

namespace vexilo {

void drawEditorLayout() {
    // Its colours are its own: the colour boxes after it set theirs.
    KeepDrawingState keep;
    SetColor(colourMap[5]);
    OutTextXY(HeadingX, HeadingY, Heading);
    Line(HeadingX, HeadingUnderlineY, HeadingX + TextWidth(Heading), HeadingUnderlineY);

    SetColor(colourMap[15]);
    for (int k = 0; k < CommandButtons; ++k) OutTextXY(CommandLabelX, commandLabelY(k), EditorCommands[k].label);
    for (const EditorCommandRow& c : EditorCommands) drawButton(c.button, 7);

    // The index doubles as the slot, so swatch k shows slot k; the clear swatch has no colour to
    // show and gets a cross.
    for (int k = 0; k < ClearPixel; ++k) drawButton(swatchRect(k), static_cast<uint8_t>(k));
    const Rect clearSwatch = swatchRect(ClearPixel);
    drawButton(clearSwatch, 0);
    SetColor(White);
    const Rect cross = clearSwatch.inset(2);
    Line(cross.x1, cross.y1, cross.x2, cross.y2);
    Line(cross.x1, cross.y2, cross.x2, cross.y1);

    SetColor(colourMap[4]);
    OutTextXY(ColourLabelX, LeftBoxTop, LeftColourLabel);
    OutTextXY(ColourLabelX, RightBoxTop, RightColourLabel);
}

void drawColourBox(int top, uint8_t slot) {
    const Rect box = colourBoxRect(top);
    clearArea(box);
    Rectangle(box.x1, box.y1, box.x2, box.y2);
    if (slot < ClearPixel) {
        SetFillPattern(solidPattern, colourMap[slot]);
        // The fill spreads from inside the box, (520, 210) for top 200, until it meets
        // colourMap[15], so the outline must already have that colour or the fill runs past it.
        FloodFill(box.x1 + 10, box.y1 + 10, colourMap[15]);
    } else {
        Line(box.x1, box.y1, box.x2, box.y2);
        Line(box.x1, box.y2, box.x2, box.y1);
    }
}

void showPosition(int x, int y) {
    // Its viewport is its own; the colour is the one in effect, untouched.
    KeepDrawingState keep;
    // Set before the clear, which would otherwise wipe more than the readout; text at (1, 1) lands
    // on screen pixel (101, 2).
    setViewPort(ReadoutArea);
    ClearViewPort();
    ShortString text = ShortString("X=") + numberText(x).view();
    text += ", Y=";
    text += numberText(y).view();
    OutTextXY(1, 1, text);
}

}  // namespace vexilo
