// Small widgets shared by the screens.
#pragma once

#include <cstdint>

#include "dos/short_string.h"
#include "ui/rect.h"

namespace vexilo {

ShortString numberText(int32_t n);
void beep();     // 500 Hz for 200 ms, then 400 ms of silence
void waitKey();  // one key, an extended key consumed whole
void drawButton(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t slot);
void drawButton(const Rect& face, uint8_t slot);

}  // namespace vexilo
