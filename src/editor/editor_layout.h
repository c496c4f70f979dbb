// Where everything on the editor's screen lies, read by its drawing and by
// its hit tests alike. Absolute screen pixels; every Rect includes both
// corners.
#pragma once

#include <string_view>

#include "ui/mouse.h"
#include "ui/rect.h"

namespace vexilo {

// The pointer is put over cell (1, 1) when the editor opens.
inline constexpr MousePoint StartPointer = {35, 65};

struct EditorCell {
    int x, y;  // 1..30
};

// Magnified cell of pixel (x, y): neighbours share their border lines.
constexpr Rect editorCellRect(int x, int y) { return {10 * x + 20, 10 * y + 50, 10 * x + 30, 10 * y + 60}; }
// The 1:1 preview, unframed, at (21, 21)-(50, 50).
constexpr int previewX(int x) { return x + 20; }
constexpr int previewY(int y) { return y + 20; }
// A click selects the cell whose outline's top and left it falls within, so
// the grid's last border line (x 330, y 360) belongs to no cell.
inline constexpr Rect EditorGridArea = {editorCellRect(1, 1).x1, editorCellRect(1, 1).y1,
                                        editorCellRect(30, 30).x2 - 1, editorCellRect(30, 30).y2 - 1};
constexpr EditorCell editorCellAt(MousePoint p) { return {(p.x - 20) / 10, (p.y - 50) / 10}; }

// Swatches 0..15 show the colour slots; swatch 16, after the same gap, is
// ClearPixel's.
inline constexpr int Swatches = 17;
constexpr Rect swatchRect(int k) { return {25 * k + 5, 375, 25 * k + 23, 395}; }
inline constexpr Rect PaletteArea = {swatchRect(0).x1, swatchRect(0).y1, swatchRect(Swatches - 1).x2,
                                     swatchRect(0).y2};
// Each 25-pixel band holds a swatch and the gap to its right.
constexpr int swatchAt(MousePoint p) { return (p.x - 5) / 25; }

// The heading, underlined from x 410 to its end.
inline constexpr int HeadingX = 410, HeadingY = 45, HeadingUnderlineY = 55;
inline constexpr std::string_view Heading = "Icon Editor Commands";

// The command column, top to bottom (the commands themselves are the rows
// of editor_commands.h): only the small button reacts, not its label.
constexpr Rect commandButtonRect(int k) { return {400, 67 + 10 * k, 410, 75 + 10 * k}; }
inline constexpr int CommandLabelX = 420;
constexpr int commandLabelY(int k) { return 65 + 10 * k; }

// The two boxes showing each button's colour, under their labels.
inline constexpr int LeftBoxTop = 200;
inline constexpr int RightBoxTop = 300;
constexpr Rect colourBoxRect(int top) { return {510, top, 560, top + 50}; }
inline constexpr int ColourLabelX = 400;
inline constexpr std::string_view LeftColourLabel = "Left Button Color :";
inline constexpr std::string_view RightColourLabel = "Right Button Color:";

// The position readout's own viewport, its text at (1, 1) inside.
inline constexpr Rect ReadoutArea = {100, 1, 500, 20};

}  // namespace vexilo
