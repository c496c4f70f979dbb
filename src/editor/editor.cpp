// The editor's loops: the outer one redraws the grid, the input loop
// waits for a button and hands each button's reading to the grid, the
// palette or the command table.
#include "editor/editor.h"

#include "editor/dot_random.h"
#include "editor/editing_ops.h"
#include "editor/editor_commands.h"
#include "editor/editor_layout.h"
#include "editor/editor_screen.h"
#include "editor/undo_history.h"
#include "host/dos_key_codes.h"
#include "library/icon_record.h"
#include "library/work_file.h"
#include "ui/crt.h"
#include "ui/graph/graph.h"
#include "ui/input_poll.h"
#include "ui/mouse.h"
#include "ui/not_done.h"
#include "ui/typematic.h"
#include "ui/viewport.h"
#include "ui/widgets.h"
#include "ui/window_title.h"

namespace vexilo {
namespace {

enum class Target : uint8_t { None, Grid, Palette, Command };

struct Hit {
    Target target;
    int x, y;  // grid cell 1..30, or x = palette slot 0..16, or x = the command's row
};

constexpr int NoRow = -1;

// The dispatch rectangles in their order; the cell or slot comes from the
// same reading, so it always belongs to the rectangle hit.
Hit hitAt(MousePoint p) {
    if (pointInRect(p, EditorGridArea)) {
        const EditorCell c = editorCellAt(p);
        return {Target::Grid, c.x, c.y};
    }
    if (pointInRect(p, PaletteArea)) return {Target::Palette, swatchAt(p), 0};
    for (int k = 0; k < CommandButtons; ++k)
        if (pointInRect(p, EditorCommands[k].button)) return {Target::Command, k, 0};
    return {Target::None, 0, 0};
}

// One mouse button: its colour, and its repeat on the command buttons. A
// pass takes microseconds, so a held button runs a command like a typematic
// key rather than on every pass; moving onto another command button counts
// as a new press there. Save and abort take a press that starts on them, so
// a drag that passes over them loses nothing.
struct ButtonControl {
    uint16_t bit;
    bool isLeft;
    uint8_t colour;
    int boxTop;
    Typematic repeat;
    int heldOn;  // the command row it is held on, or NoRow

    void release() {
        repeat.reset();
        heldOn = NoRow;
    }
    bool wouldRepeat(int row) const {
        if (row != heldOn) return true;
        Typematic probe = repeat;
        return probe.due(true);
    }
    bool commandDue(int row) {
        if (row != heldOn) {
            repeat.reset();
            heldOn = row;
        }
        return repeat.due(true);
    }
};

// What one editing session keeps; each entry starts from a fresh one.
struct EditorState {
    ButtonControl right{2, false, 6, RightBoxTop, {}, NoRow};
    ButtonControl left{1, true, 1, LeftBoxTop, {}, NoRow};
    uint16_t pressed = 0;  // the buttons that went down at the reading this pass acts on
    unsigned keysBefore = 0;  // codes typed before the editor began: the main screen's
    uint8_t command = EditNone;
    bool readoutShown = false;
    int readoutX = 0, readoutY = 0;
};

EditorState state;

// The only keys the editor takes: Ctrl+Z undoes; Ctrl+Y redoes, and so
// does Ctrl+Shift+Z, which the hosts queue as Ctrl+Y's code.
constexpr uint8_t UndoKey = DosCode::CtrlZ;
constexpr uint8_t RedoKey = DosCode::CtrlY;
bool isHistoryKey(uint8_t code) { return code == UndoKey || code == RedoKey; }

// Undo and redo keys typed since the editor began, in the order typed;
// with nothing to undo or redo, one beep. Keys typed before stay queued.
void takeHistoryKeys() {
    for (int key; (key = takeQueuedKey(isHistoryKey, state.keysBefore)) >= 0;) {
        mouseHide();
        endTitleNote();  // this is the next command
        if (!(key == UndoKey ? undoStep() : redoStep())) {
            tellNotDone(key == UndoKey ? NotDone::Undo : NotDone::Redo);
            beep();
        }
        useFullScreen();
        mouseShow();
    }
}

// Whether a pass for the buttons still held at hit would change anything.
// While it would not, the wait goes on: a pass repeated on every poll would
// redo the same drawing, and the loop would spin instead of waiting. Both
// buttons share the position, and the left one acts last, so with both on
// the grid only its colour and readout count.
bool passWouldAct(uint16_t buttons, const Hit& hit) {
    const bool right = (buttons & state.right.bit) != 0;
    const bool left = (buttons & state.left.bit) != 0;
    if (!right && !left) return false;
    switch (hit.target) {
    case Target::None:
        return false;
    case Target::Grid: {
        const uint8_t v = recordBuffer.pixels.at(hit.x, hit.y);
        if (left)
            return v != state.left.colour || !(state.readoutShown && state.readoutX == hit.x && state.readoutY == hit.y);
        return v != state.right.colour;
    }
    case Target::Palette:
        return (right && hit.x != state.right.colour) || (left && hit.x != state.left.colour);
    case Target::Command:
        if (endsEditor(EditorCommands[hit.x])) return false;
        return (right && state.right.wouldRepeat(hit.x)) || (left && state.left.wouldRepeat(hit.x));
    }
    return false;
}

// Shows the cursor until a button press, or a held button that has
// something to do; the pass acts on that reading.
void waitForAction() {
    mouseShow();
    InputWait wait(Watch::Mouse);
    for (;;) {
        wait.pass();
        const uint16_t buttons = buttonState();
        state.pressed = mousePressedAtReading();
        for (ButtonControl* b : {&state.right, &state.left})
            if (!(buttons & b->bit)) b->release();
        if (buttons == 0) endStroke();
        // Not while a button stays down: a stroke is one step to its
        // release, and a key typed during it acts after it. Keys typed
        // before a press are taken at the press.
        if ((buttons & ~state.pressed) == 0) takeHistoryKeys();
        if (state.pressed) break;
        if (passWouldAct(buttons, hitAt(mousePosition()))) break;
    }
    mouseHide();
}

// Each button's handling reads the position once, and its hit tests and
// the cell or swatch they give all come from that reading: the position of
// the pass's reading, whatever came since.
void handleButton(ButtonControl& b) {
    const Hit hit = hitAt(mousePosition());
    if (hit.target == Target::Command) {
        if (!b.commandDue(hit.x)) return;
    } else {
        b.release();
    }
    switch (hit.target) {
    case Target::None:
        break;
    case Target::Grid:
        if (b.isLeft) {
            showPosition(hit.x, hit.y);
            state.readoutShown = true;
            state.readoutX = hit.x;
            state.readoutY = hit.y;
        }
        paintInStroke(hit.x, hit.y, b.colour);
        break;
    case Target::Palette:
        b.colour = static_cast<uint8_t>(hit.x);
        SetColor(White);
        drawColourBox(b.boxTop, b.colour);
        break;
    case Target::Command: {
        const EditorCommandRow& c = EditorCommands[hit.x];
        if (endsEditor(c)) {
            if (b.isLeft && (state.pressed & b.bit)) state.command = c.after;
            break;
        }
        commandStep(hit.x, b.colour);
        if (c.after != EditNone) state.command = c.after;
        break;
    }
    }
}

bool endsInputLoop(uint8_t c) { return c == EditSave || c == EditAbort || c == EditRedraw; }

}  // namespace

void resetEditor() {
    state = EditorState{};
    clearUndoHistory();
    resetRandom();
}

void editIcon(int32_t n) {
    mouseMoveTo(StartPointer.x, StartPointer.y);
    state = EditorState{};
    clearUndoHistory();
    if (!iconExists(n)) return;
    // The click that opened the editor is still down: it must not paint.
    mouseMaskHeldButtons();
    state.keysBefore = keyCodesTyped();

    readIcon(n);
    recordBuffer.deleted = 0;
    useFullScreen();
    ClearViewPort();
    drawEditorLayout();
    SetColor(White);
    drawColourBox(LeftBoxTop, state.left.colour);
    drawColourBox(RightBoxTop, state.right.colour);

    do {
        redrawEditorGrid();
        do {
            useFullScreen();
            // Both buttons as the pass's one reading left them: a release
            // that came since waits for the next reading.
            waitForAction();
            endTitleNote();  // a note that something was not done lasts until this
            state.command = EditNone;
            if (rightPressed()) {
                handleButton(state.right);
                useFullScreen();
            }
            if (leftPressed()) {
                handleButton(state.left);
                useFullScreen();
            }
        } while (!endsInputLoop(state.command));
    } while (state.command == EditRedraw);

    if (state.command == EditSave) writeIcon(n);
    ClearViewPort();
    // The button that saved or aborted is still down; it belongs to this
    // screen, not to the one drawn next.
    mouseMaskHeldButtons();
}

}  // namespace vexilo
