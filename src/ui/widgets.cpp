/*
 * Formats numbers, sounds the warning beep, waits for a key and draws raised buttons for the
 * screens. beep and waitKey block their caller, beep for 600 ms in all.
 */
#include "ui/widgets.h"

#include "host/dos_key_codes.h"
#include "ui/colour_map.h"
#include "ui/crt.h"
#include "ui/drawing_state.h"
#include "ui/graph/graph.h"

namespace vexilo {

ShortString numberText(int32_t n) {
    // Digits are produced from the low end; working on the negative value
    // keeps INT32_MIN representable.
    char digits[11];
    int count = 0;
    int32_t rest = n < 0 ? n : -n;
    // The body runs at least once, so 0 gives "0". For -305 the remainder is -5, and '0' minus -5
    // is '5'; the digits 5, 0, 3 are then read back in reverse.
    do {
        digits[count++] = static_cast<char>('0' - rest % 10);
        rest /= 10;
    } while (rest != 0);
    ShortString text;
    if (n < 0) text.push_back('-');
    while (count > 0) text.push_back(digits[--count]);
    return text;
}

void beep() {
    Sound(500);
    Delay(200);
    NoSound();
    Delay(400);
}

void waitKey() {
    if (ReadKey() == DosCode::Extended) ReadKey();
}

void drawButton(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t slot) {
    // It leaves the drawing colour as it found it.
    KeepDrawingState keep;
    // The flood fill stops at this colour, so the closed frame must be drawn first and slot 15
    // gets a different edge. The fill starts inside the two-pixel frame, which needs a face at
    // least 5 pixels wide and high.
    int edge = slot == 15 ? LightGray : White;
    SetColor(edge);
    Rectangle(x1, y1, x2, y2);
    Rectangle(x1 + 1, y1 + 1, x2 - 1, y2 - 1);
    SetFillPattern(solidPattern, colourMap[slot & 15]);
    FloodFill(x1 + 2, y1 + 2, edge);
    SetColor(slot == 8 ? LightGray : DarkGray);
    Line(x1, y2, x2, y2);
    Line(x1 + 1, y2 - 1, x2 - 1, y2 - 1);
    Line(x2, y1, x2, y2);
    Line(x2 - 1, y1 + 1, x2 - 1, y2 - 1);
}

void drawButton(const Rect& face, uint8_t slot) {
    drawButton(static_cast<int16_t>(face.x1), static_cast<int16_t>(face.y1), static_cast<int16_t>(face.x2),
               static_cast<int16_t>(face.y2), slot);
}

}  // namespace vexilo
