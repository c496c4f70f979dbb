// Operations on the picture in recordBuffer.
#pragma once

#include <cstdint>

#include "library/icon_record.h"

namespace vexilo {

extern IconImage rotateScratch;

void drawEditorCell(int x, int y);
void updateEditorCell(int x, int y);
void redrawEditorGrid();
void paintPixel(int x, int y, uint8_t slot);
void fillPicture(uint8_t slot);
void flipVertical();
void flipHorizontal();
void rotatePicture();
void randomDot(uint8_t slot);

}  // namespace vexilo
