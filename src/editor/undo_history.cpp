#include "editor/undo_history.h"

#include "editor/editing_ops.h"
#include "editor/editor_commands.h"
#include "library/icon_record.h"

namespace vexilo {
namespace {

// A step in the ring: kind, total length (2 bytes), what it changed, and
// the total length again, so that the ring can be walked both ways. The
// kind is the command's row in EditorCommands, or StrokeKind.
//   stroke, UndoBy::Cells: per cell x, y, value before, value after
//   UndoBy::Picture:       the slot, then the 900-byte picture before
//   UndoBy::Inverse:       nothing
constexpr uint8_t StrokeKind = 0xFF;
static_assert(CommandButtons < StrokeKind);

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
uint64_t beginStep(uint8_t kind, std::size_t length) {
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

void applyCommand(const EditorCommandRow& c, uint64_t payload, bool undo) {
    beforeScratch = recordBuffer.pixels;
    switch (c.undo) {
    case UndoBy::Picture:
        if (undo) {
            for (int i = 0; i < IconBytes; ++i) recordBuffer.pixels.bytes[i] = at(payload + 1 + i);
        } else {
            c.run(at(payload));
        }
        break;
    case UndoBy::Inverse: (undo ? c.inverse : c.run)(0); break;
    case UndoBy::Cells:
    case UndoBy::NoStep: break;
    }
    redrawChangedSince(beforeScratch);
}

void apply(uint64_t start, bool undo) {
    const uint8_t kind = at(start);
    if (kind == StrokeKind || EditorCommands[kind].undo == UndoBy::Cells)
        applyCells(start, lengthAt(start + 1), undo);
    else
        applyCommand(EditorCommands[kind], start + HeadBytes, undo);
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
    uint64_t pos = beginStep(StrokeKind, length);
    for (int i = 0; i < changed; ++i) {
        const StrokeCell& c = strokeCells[i];
        putCell(pos, c.x, c.y, c.before, recordBuffer.pixels.at(c.x, c.y));
    }
    finishStep(length);
}

void commandStep(int row, uint8_t slot) {
    const EditorCommandRow& c = EditorCommands[row];
    if (c.undo == UndoBy::NoStep) return;
    endStroke();
    const uint8_t kind = static_cast<uint8_t>(row);
    switch (c.undo) {
    case UndoBy::Inverse: {
        const std::size_t length = HeadBytes + TailBytes;
        beginStep(kind, length);
        finishStep(length);
        c.run(slot);
        break;
    }
    case UndoBy::Picture: {
        const std::size_t length = HeadBytes + 1 + IconBytes + TailBytes;
        uint64_t pos = beginStep(kind, length);
        at(pos++) = slot;
        for (uint8_t v : recordBuffer.pixels.bytes) at(pos++) = v;
        finishStep(length);
        c.run(slot);
        break;
    }
    case UndoBy::Cells: {
        // Run first, then keep what changed: the command picks its cells.
        beforeScratch = recordBuffer.pixels;
        c.run(slot);
        int changed = 0;
        for (int i = 0; i < IconBytes; ++i) changed += beforeScratch.bytes[i] != recordBuffer.pixels.bytes[i];
        const std::size_t length = cellStepLength(changed);
        uint64_t pos = beginStep(kind, length);
        for (int x = 1; x <= IconSize; ++x)
            for (int y = 1; y <= IconSize; ++y)
                if (beforeScratch.at(x, y) != recordBuffer.pixels.at(x, y))
                    putCell(pos, x, y, beforeScratch.at(x, y), recordBuffer.pixels.at(x, y));
        finishStep(length);
        break;
    }
    case UndoBy::NoStep: break;
    }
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
