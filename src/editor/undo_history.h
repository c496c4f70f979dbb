// Undo and redo for one editing session. A step is one stroke (a press on
// the grid to its release, however many cells it painted), or one command
// of the column that changes the picture (editor_commands.h says how each
// is kept). Each step keeps only what it changed, in a fixed ring of bytes
// whose oldest steps are dropped when it is full.
// Undo and redo change the picture in recordBuffer and redraw only the
// cells that change, each as a painted cell is redrawn.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vexilo {

inline constexpr std::size_t UndoBudgetBytes = 256 * 1024;

// Nothing to undo or redo: the start of a session.
void clearUndoHistory();

// paintPixel, as a cell of the stroke now open (a stroke opens with its
// first cell). A cell painted twice keeps its value from before the stroke.
void paintInStroke(int x, int y, uint8_t slot);
// The open stroke becomes a step; one that left every cell as it was is
// no step at all.
void endStroke();

// The command of row `row` of EditorCommands run with the button's colour,
// as one step even when the picture stays the same. A command that is no
// step (Save, Abort) is not run.
void commandStep(int row, uint8_t slot);

// False when there is nothing to undo or to redo; nothing is drawn then.
bool undoStep();
bool redoStep();

}  // namespace vexilo
