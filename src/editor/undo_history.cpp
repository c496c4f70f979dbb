#include "editor/undo_history.h"

#include "editor/editing_ops.h"
#include "library/icon_record.h"

namespace vexilo {
namespace {

// A step in the ring: kind, total length (2 bytes), what it changed, and
// the total length again, so that the ring can be walked both ways.
//   Stroke, Dot: per cell x, y, value before, value after
//   Fill:        the slot, then the 900-byte picture before
//   flips, Rotate: nothing; each is undone by its own inverse
enum Kind : uint8_t { Stroke = 1, Dot, Fill, FlipV, FlipH, Rotate };

constexpr std::size_t HeadBytes = 3;
constexpr std::size_t TailBytes = 2;
constexpr std::size_t CellBytes = 4;

uint8_t ring[UndoBudgetBytes];
// Byte positions that only grow; a position's byte is ring[pos % size].
// oldest <= current <= newest: undo walks back from current, redo forward
// to newest.
uint64_t oldest = 0, current = 0, newest = 0;

// The stroke being painted: each cell once, with its value before.
struct StrokeCell {
    uint8_t x, y, before;
};
StrokeCell strokeCells[IconBytes];
uint16_t strokeSlot[IconBytes];  // 1 + index in strokeCells, 0 when not in it
int strokeCount = 0;

IconImage beforeScratch;  // the picture before a whole-picture undo or redo

uint8_t& at(uint64_t pos) { return ring[pos % UndoBudgetBytes]; }
uint16_t lengthAt(uint64_t pos) { return static_cast<uint16_t>(at(pos) | at(pos + 1) << 8); }
void putLength(uint64_t pos, std::size_t length) {
    at(pos) = static_cast<uint8_t>(length);
    at(pos + 1) = static_cast<uint8_t>(length >> 8);
}

// Room for a step of length bytes at current: the redo steps go, then as
// many of the oldest as needed. Returns where its payload starts.
uint64_t beginStep(Kind kind, std::size_t length) {
    newest = current;
    while (UndoBudgetBytes - (current - oldest) < length) oldest += lengthAt(oldest + 1);
    at(current) = kind;
    putLength(current + 1, length);
    putLength(current + length - TailBytes, length);
    return current + HeadBytes;
}
void finishStep(std::size_t length) { newest = current += length; }

std::size_t cellStepLength(int cells) { return HeadBytes + CellBytes * static_cast<std::size_t>(cells) + TailBytes; }

void putCell(uint64_t& pos, int x, int y, uint8_t before, uint8_t after) {
    at(pos++) = static_cast<uint8_t>(x);
    at(pos++) = static_cast<uint8_t>(y);
    at(pos++) = before;
    at(pos++) = after;
}

void setCell(int x, int y, uint8_t value) {
    uint8_t& p = recordBuffer.pixels.at(x, y);
    if (p == value) return;
    p = value;
    updateEditorCell(x, y);
}

// The cells of a stroke or dot step back to before (undo) or after (redo).
void applyCells(uint64_t start, uint16_t length, bool undo) {
    const uint64_t first = start + HeadBytes;
    const uint64_t end = start + length - TailBytes;
    if (undo) {
        for (uint64_t pos = end; pos > first; pos -= CellBytes)
            setCell(at(pos - 4), at(pos - 3), at(pos - 2));
    } else {
        for (uint64_t pos = first; pos < end; pos += CellBytes) setCell(at(pos), at(pos + 1), at(pos + 3));
    }
}

void redrawChangedSince(const IconImage& before) {
    for (int x = 1; x <= IconSize; ++x)
        for (int y = 1; y <= IconSize; ++y)
            if (before.at(x, y) != recordBuffer.pixels.at(x, y)) updateEditorCell(x, y);
}

void applyPicture(Kind kind, uint64_t payload, bool undo) {
    beforeScratch = recordBuffer.pixels;
    switch (kind) {
    case Fill:
        if (undo) {
            for (int i = 0; i < IconBytes; ++i) recordBuffer.pixels.bytes[i] = at(payload + 1 + i);
        } else {
            fillPicture(at(payload));
        }
        break;
    case FlipV: flipVertical(); break;
    case FlipH: flipHorizontal(); break;
    case Rotate:
        // A quarter turn back is three more forward.
        for (int turns = undo ? 3 : 1; turns > 0; --turns) rotatePicture();
        break;
    default: break;
    }
    redrawChangedSince(beforeScratch);
}

void apply(uint64_t start, bool undo) {
    const Kind kind = static_cast<Kind>(at(start));
    if (kind == Stroke || kind == Dot)
        applyCells(start, lengthAt(start + 1), undo);
    else
        applyPicture(kind, start + HeadBytes, undo);
}

}  // namespace

void clearUndoHistory() {
    oldest = current = newest = 0;
    for (int i = 0; i < strokeCount; ++i) {
        const StrokeCell& c = strokeCells[i];
        strokeSlot[(c.x - 1) * IconSize + (c.y - 1)] = 0;
    }
    strokeCount = 0;
}

void paintInStroke(int x, int y, uint8_t slot) {
    uint16_t& s = strokeSlot[(x - 1) * IconSize + (y - 1)];
    if (s == 0) {
        strokeCells[strokeCount] = {static_cast<uint8_t>(x), static_cast<uint8_t>(y), recordBuffer.pixels.at(x, y)};
        s = static_cast<uint16_t>(++strokeCount);
    }
    paintPixel(x, y, slot);
}

void endStroke() {
    if (strokeCount == 0) return;
    int changed = 0;
    for (int i = 0; i < strokeCount; ++i) {
        const StrokeCell& c = strokeCells[i];
        strokeSlot[(c.x - 1) * IconSize + (c.y - 1)] = 0;
        if (recordBuffer.pixels.at(c.x, c.y) != c.before) strokeCells[changed++] = c;
    }
    strokeCount = 0;
    if (changed == 0) return;
    const std::size_t length = cellStepLength(changed);
    uint64_t pos = beginStep(Stroke, length);
    for (int i = 0; i < changed; ++i) {
        const StrokeCell& c = strokeCells[i];
        putCell(pos, c.x, c.y, c.before, recordBuffer.pixels.at(c.x, c.y));
    }
    finishStep(length);
}

void pictureStep(PictureOp op, uint8_t slot) {
    endStroke();
    switch (op) {
    case PictureOp::Fill: {
        const std::size_t length = HeadBytes + 1 + IconBytes + TailBytes;
        uint64_t pos = beginStep(Fill, length);
        at(pos++) = slot;
        for (uint8_t v : recordBuffer.pixels.bytes) at(pos++) = v;
        finishStep(length);
        fillPicture(slot);
        return;
    }
    case PictureOp::FlipVertical:
        beginStep(FlipV, HeadBytes + TailBytes);
        flipVertical();
        break;
    case PictureOp::FlipHorizontal:
        beginStep(FlipH, HeadBytes + TailBytes);
        flipHorizontal();
        break;
    case PictureOp::Rotate:
        beginStep(Rotate, HeadBytes + TailBytes);
        rotatePicture();
        break;
    }
    finishStep(HeadBytes + TailBytes);
}

void randomDotStep(uint8_t slot) {
    endStroke();
    const std::size_t length = cellStepLength(1);
    uint64_t pos = beginStep(Dot, length);
    const EditorCell c = randomCell();
    putCell(pos, c.x, c.y, recordBuffer.pixels.at(c.x, c.y), slot);
    finishStep(length);
    paintPixel(c.x, c.y, slot);
}

bool undoStep() {
    endStroke();
    if (current == oldest) return false;
    current -= lengthAt(current - TailBytes);
    apply(current, true);
    return true;
}

bool redoStep() {
    endStroke();
    if (current == newest) return false;
    const uint64_t start = current;
    current += lengthAt(start + 1);
    apply(start, false);
    return true;
}

}  // namespace vexilo
