// Operations on the picture in recordBuffer.
#include <utility>

#include "editor/dot_random.h"
#include "editor/editing_ops.h"

namespace vexilo {

namespace {

// The target of a rotation; nothing but rotatePicture uses it, and each
// rotation writes all of it before reading it.
IconImage rotateScratch;

}  // namespace

void paintPixel(int x, int y, uint8_t slot) {
    recordBuffer.pixels.at(x, y) = slot;
    updateEditorCell(x, y);
}

// Every pixel, connected or not: the button's label says "flood fill" but
// the picture is filled whole.
void fillPicture(uint8_t slot) {
    for (int x = 1; x <= IconSize; ++x)
        for (int y = 1; y <= IconSize; ++y) recordBuffer.pixels.at(x, y) = slot;
}

void flipVertical() {
    IconImage& p = recordBuffer.pixels;
    for (int x = 1; x <= IconSize / 2; ++x)
        for (int y = 1; y <= IconSize; ++y) std::swap(p.at(x, y), p.at(IconSize + 1 - x, y));
}

void flipHorizontal() {
    IconImage& p = recordBuffer.pixels;
    for (int x = 1; x <= IconSize; ++x)
        for (int y = 1; y <= IconSize / 2; ++y) std::swap(p.at(x, y), p.at(x, IconSize + 1 - y));
}

// The old pixel (X, Y) ends at (Y, 31 - X). Only the 900 picture bytes are
// copied back; the record's deleted flag stays as it is.
void rotatePicture() {
    const IconImage& p = recordBuffer.pixels;
    for (int x = 1; x <= IconSize; ++x)
        for (int y = 1; y <= IconSize; ++y) rotateScratch.at(x, y) = p.at(IconSize + 1 - y, x);
    recordBuffer.pixels.bytes = rotateScratch.bytes;
}

EditorCell randomCell() {
    const int x = static_cast<int>(randomBelow(IconSize)) + 1;
    const int y = static_cast<int>(randomBelow(IconSize)) + 1;
    return {x, y};
}

void randomDot(uint8_t slot) {
    const EditorCell c = randomCell();
    paintPixel(c.x, c.y, slot);
}

}  // namespace vexilo
