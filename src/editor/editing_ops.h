// The picture in recordBuffer as the editor shows and changes it: the
// magnified cells with their preview pixels, and the operations on the
// whole picture. The whole-picture operations draw nothing; the caller
// redraws the grid after them.
#pragma once

#include <cstdint>

#include "editor/editor_layout.h"
#include "library/icon_record.h"

namespace vexilo {

// Pixel (x, y), 1-based, as its magnified cell and preview pixel show it.
void drawEditorCell(int x, int y);    // the whole cell, outline included
void updateEditorCell(int x, int y);  // the inside and the preview pixel only
void redrawEditorGrid();              // all 900 cells, column by column

void paintPixel(int x, int y, uint8_t slot);
void fillPicture(uint8_t slot);
void flipVertical();    // left to right
void flipHorizontal();  // top to bottom
void rotatePicture();   // 90 degrees anticlockwise as seen on the screen
void randomDot(uint8_t slot);
// The cell of the next random dot: x drawn first, then y.
EditorCell randomCell();

}  // namespace vexilo
