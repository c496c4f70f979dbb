// The editor's command column, one row a command: the button that reacts
// to the mouse, its label, what it does to the picture, what the input
// loop does after it, and how the undo history takes it back. The column's
// drawing, the hit test, the dispatch and the history all read this table,
// so a new command is one row here and its operation in editing_ops.
#pragma once

#include <cstdint>
#include <iterator>
#include <string_view>

#include "editor/editing_ops.h"
#include "editor/editor_layout.h"
#include "ui/rect.h"

namespace vexilo {

// The outcome of one pass of the input loop: the loop ends on Save, Abort
// and Redraw, the editor on Save and Abort.
enum EditorCommand : uint8_t { EditNone = 0, EditSave = 4, EditAbort = 5, EditRedraw = 7 };

// How the history keeps a command's step.
enum class UndoBy : uint8_t {
    NoStep,   // the command changes no picture
    Inverse,  // nothing kept: undo runs the row's inverse, redo the command
    Picture,  // the picture before and the colour: undo puts it back, redo runs the command again
    Cells,    // each cell it changed, before and after
};

// An operation on the picture in recordBuffer; slot is the colour of the
// mouse button that chose it (0..15 or ClearPixel), unused by most.
using PictureOperation = void (*)(uint8_t slot);

// The button comes first: a label (pointer and length) after a zero would
// look like a vtable to the web build's search for calls that may wait,
// which would then take the label's length for a function.
struct EditorCommandRow {
    Rect button;
    std::string_view label;
    EditorCommand after;  // Save and Abort end the editor: left button only, a press that starts there
    PictureOperation run;
    UndoBy undo;
    PictureOperation inverse;  // for UndoBy::Inverse
};

// Top to bottom; a row's label is at commandLabelY of its index.
inline constexpr EditorCommandRow EditorCommands[] = {
    {commandButtonRect(0), "Save changes and exit", EditSave, nullptr, UndoBy::NoStep, nullptr},
    {commandButtonRect(1), "Abort changes and exit", EditAbort, nullptr, UndoBy::NoStep, nullptr},
    {commandButtonRect(2), "Flood fill to current color", EditRedraw, fillPicture, UndoBy::Picture, nullptr},
    {commandButtonRect(3), "Flip on vertical axis", EditRedraw, [](uint8_t) { flipVertical(); }, UndoBy::Inverse,
     [](uint8_t) { flipVertical(); }},
    {commandButtonRect(4), "Flip on horizontal axis", EditRedraw, [](uint8_t) { flipHorizontal(); },
     UndoBy::Inverse, [](uint8_t) { flipHorizontal(); }},
    // A quarter turn back is three more forward.
    {commandButtonRect(5), "Rotate 90 degrees", EditRedraw, [](uint8_t) { rotatePicture(); }, UndoBy::Inverse,
     [](uint8_t) { for (int turn = 0; turn < 3; ++turn) rotatePicture(); }},
    // It paints its cell at once, through paintPixel: no redraw follows.
    {commandButtonRect(6), "Random dot in current color", EditNone, randomDot, UndoBy::Cells, nullptr},
};

inline constexpr int CommandButtons = static_cast<int>(std::size(EditorCommands));

constexpr bool endsEditor(const EditorCommandRow& c) { return c.after == EditSave || c.after == EditAbort; }

// The row of the command labelled so (for code that names one command).
consteval int commandRow(std::string_view label) {
    for (int k = 0; k < CommandButtons; ++k)
        if (EditorCommands[k].label == label) return k;
    throw "no editor command has this label";
}

}  // namespace vexilo
