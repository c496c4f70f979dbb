#include "editor/editor.h"

#include "editor/editing_ops.h"
#include "editor/editor_screen.h"
#include "library/icon_record.h"
#include "library/work_file.h"
#include "ui/graph/graph.h"
#include "ui/host_link.h"
#include "ui/mouse.h"
#include "ui/typematic.h"

namespace vexilo {
namespace {

// The outcome of one pass of the input loop.
enum EditorCommand : uint8_t { EditNone = 0, EditSave = 4, EditAbort = 5, EditRedraw = 7 };

enum class Target : uint8_t { None, Grid, Palette, Save, Abort, Fill, FlipV, FlipH, Rotate, Dot };

struct Hit {
    Target target;
    int x, y;  // grid cell 1..30, or x = palette slot 0..16
};

bool inRect(MousePoint p, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2) {
    return x1 <= p.x && p.x <= x2 && y1 <= p.y && p.y <= y2;
}

// The dispatch rectangles in their order; the cell or slot comes from the
// same reading, so it always belongs to the rectangle hit.
Hit hitAt(MousePoint p) {
    if (inRect(p, 30, 60, 329, 359)) return {Target::Grid, (p.x - 20) / 10, (p.y - 50) / 10};
    if (inRect(p, 5, 375, 423, 395)) return {Target::Palette, (p.x - 5) / 25, 0};
    constexpr Target Commands[7] = {Target::Save,  Target::Abort,  Target::Fill, Target::FlipV,
                                    Target::FlipH, Target::Rotate, Target::Dot};
    for (int k = 0; k < 7; ++k)
        if (inRect(p, 400, static_cast<uint16_t>(67 + 10 * k), 410, static_cast<uint16_t>(75 + 10 * k)))
            return {Commands[k], 0, 0};
    return {Target::None, 0, 0};
}

// One mouse button's colour and its repeat on the command buttons: a pass
// takes microseconds, so a held button runs its command like a typematic
// key rather than on every pass. Entering another command button counts as
// a new press.
struct ButtonControl {
    bool isLeft;
    uint8_t colour;
    int boxTop;
    Typematic repeat;
    Target heldOn;

    void release() {
        repeat.reset();
        heldOn = Target::None;
    }
    bool commandDue(Target t) {
        if (t != heldOn) {
            repeat.reset();
            heldOn = t;
        }
        return repeat.due(true, host().nowMs());
    }
};

ButtonControl leftButton, rightButton;
uint8_t editorCommand = EditNone;

void handleButton(ButtonControl& b) {
    const Hit hit = hitAt(mousePosition());
    switch (hit.target) {
    case Target::None:
    case Target::Grid:
    case Target::Palette:
        b.release();
        break;
    default:
        if (!b.commandDue(hit.target)) return;
        break;
    }
    switch (hit.target) {
    case Target::None:
        break;
    case Target::Grid:
        if (b.isLeft) showPosition(hit.x, hit.y);
        paintPixel(hit.x, hit.y, b.colour);
        break;
    case Target::Palette:
        b.colour = static_cast<uint8_t>(hit.x);
        SetColor(White);
        drawColourBox(b.boxTop, b.colour);
        break;
    case Target::Save:
        if (b.isLeft) editorCommand = EditSave;
        break;
    case Target::Abort:
        if (b.isLeft) editorCommand = EditAbort;
        break;
    case Target::Fill:
        fillPicture(b.colour);
        editorCommand = EditRedraw;
        break;
    case Target::FlipV:
        flipVertical();
        editorCommand = EditRedraw;
        break;
    case Target::FlipH:
        flipHorizontal();
        editorCommand = EditRedraw;
        break;
    case Target::Rotate:
        rotatePicture();
        editorCommand = EditRedraw;
        break;
    case Target::Dot:
        randomDot(b.colour);
        break;
    }
}

void waitForButton() {
    mouseShow();
    // Each poll with nothing new is a waiting point of the host, so this
    // costs no CPU; a button seen up ends its repeat.
    while (buttonState() == 0) {
        leftButton.release();
        rightButton.release();
    }
    mouseHide();
}

void fullScreen() { SetViewPort(0, 0, GetMaxX(), GetMaxY(), true); }

bool endsInputLoop(uint8_t c) { return c == EditSave || c == EditAbort || c == EditRedraw; }

}  // namespace

void editIcon(int32_t n) {
    mouseMoveTo(35, 65);
    leftButton = {true, 1, LeftBoxTop, {}, Target::None};
    rightButton = {false, 6, RightBoxTop, {}, Target::None};
    editorCommand = EditNone;
    if (!iconExists(n)) return;
    // The click that opened the editor is still down: it must not paint.
    mouseMaskHeldButtons();

    readIcon(n);
    recordBuffer.deleted = 0;
    fullScreen();
    ClearViewPort();
    drawEditorLayout();
    SetColor(White);
    drawColourBox(LeftBoxTop, leftButton.colour);
    drawColourBox(RightBoxTop, rightButton.colour);

    do {
        redrawEditorGrid();
        do {
            fullScreen();
            waitForButton();
            editorCommand = EditNone;
            if (rightPressed()) {
                handleButton(rightButton);
                fullScreen();
            } else {
                rightButton.release();
            }
            if (leftPressed()) {
                handleButton(leftButton);
                fullScreen();
            } else {
                leftButton.release();
            }
        } while (!endsInputLoop(editorCommand));
    } while (editorCommand == EditRedraw);

    if (editorCommand == EditSave) writeIcon(n);
    ClearViewPort();
    // The button that saved or aborted is still down; it belongs to this
    // screen, not to the one drawn next.
    mouseMaskHeldButtons();
}

}  // namespace vexilo
