// Undo and redo for one editing session. A step is one stroke (a press on
// the grid to its release, however many cells it painted), or one fill,
// flip, rotation or random dot. Each step keeps only what it changed, in a
// fixed ring of bytes whose oldest steps are dropped when it is full.
// Undo and redo change the picture in recordBuffer and redraw only the
// cells that change, each as a painted cell is redrawn.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vexilo {

inline constexpr std::size_t UndoBudgetBytes = 256 * 1024;

enum class PictureOp : uint8_t { Fill, FlipVertical, FlipHorizontal, Rotate };

// Nothing to undo or redo: the start of a session.
void clearUndoHistory();

// paintPixel, as a cell of the stroke now open (a stroke opens with its
// first cell). A cell painted twice keeps its value from before the stroke.
void paintInStroke(int x, int y, uint8_t slot);
// The open stroke becomes a step; one that left every cell as it was is
// no step at all.
void endStroke();

// The operation done, as one step even when the picture stays the same.
void pictureStep(PictureOp op, uint8_t slot);  // slot: the fill colour
void randomDotStep(uint8_t slot);

// False when there is nothing to undo or to redo; nothing is drawn then.
bool undoStep();
bool redoStep();

}  // namespace vexilo
