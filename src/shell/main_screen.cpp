#include "shell/main_screen.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "editor/editor.h"
#include "files/file_commands.h"
#include "host/dos_key_codes.h"
#include "library/command_state.h"
#include "library/grid_cell.h"
#include "library/grid_view.h"
#include "shell/grid_paging.h"
#include "library/library_commands.h"
#include "library/work_file.h"
#include "shell/main_screen_layout.h"
#include "ui/crt.h"
#include "ui/graph/graph.h"
#include "ui/input_poll.h"
#include "ui/mouse.h"
#include "ui/mouse_wheel.h"
#include "ui/typematic.h"
#include "ui/viewport.h"
#include "ui/widgets.h"
#include "ui/window_title.h"

namespace vexilo {
namespace {

bool isRedrawKey(uint8_t key) {
    switch (key) {
        case 'E': case 'X': case 'C': case 'L': case 'Q': case 'R': case 'F': case RedrawAllKey:
            return true;
        default:
            return false;
    }
}

bool inGrid(MousePoint p) { return pointInRect(p, GridClickArea); }

// The first shown icon after the extended key with second code `scan`.
int32_t firstAfterKey(uint8_t scan) {
    switch (scan) {
        case ScanCode::PageDown: return scrolledFirst(firstShownIcon, GridRows, iconCount());
        case ScanCode::PageUp: return scrolledFirst(firstShownIcon, -GridRows, iconCount());
        case ScanCode::Down: return scrolledFirst(firstShownIcon, 1, iconCount());
        case ScanCode::Up: return scrolledFirst(firstShownIcon, -1, iconCount());
        case ScanCode::Home: return 1;
        case ScanCode::End: return lastPageFirst(iconCount());
        default: return firstShownIcon;
    }
}

// Set when the view has moved: the next redraw clears the grid first, so
// that no cell, clear pixel or frame of the page before shows through.
bool viewMoved = false;

// The window's title says which icons are shown, once that is not simply
// all of them; the screen itself keeps its content.
void showViewInTitle() {
    const int32_t count = iconCount();
    const auto last = static_cast<int32_t>(std::min<int64_t>(int64_t{firstShownIcon} + GridCells - 1, count));
    setTitleRange(firstShownIcon, last, count);
}

// The menu button under p, or -1.
int menuButtonAt(MousePoint p) {
    for (int k = 0; k < MenuButtons; ++k)
        if (pointInRect(p, menuButtonClick(k))) return k;
    return -1;
}

// A pass takes microseconds, so a held button would fire its command
// hundreds of times a second; it repeats at the pace of a held key instead.
Typematic buttonRepeat;
// Where the press that is held began; none since the screen was drawn.
std::optional<MousePoint> pressBegan;

}  // namespace

void resetMainScreen() {
    viewMoved = false;
    buttonRepeat.reset();
}

namespace {

// Buttons down when a screen is drawn belong to what led there.
void forgetButtons() {
    mouseMaskHeldButtons();
    buttonRepeat.reset();
    pressBegan.reset();
}

// Only the menu button the held press began on repeats: a press begun
// elsewhere and dragged onto, say, Clear All does nothing.
bool pressBeganOnButton(int k) { return pressBegan && menuButtonAt(*pressBegan) == k; }

// Whether a held button at p should act again: when its menu command is due,
// or when it has been dragged onto another existing cell. Otherwise the wait
// goes on, so a held button costs no more than an idle screen.
bool heldActionDue(MousePoint p) {
    if (inGrid(p)) {
        int32_t n = iconAt(p);
        return n != selectedIcon && n <= iconCount();
    }
    const int k = menuButtonAt(p);
    if (k >= 0 && pressBeganOnButton(k)) return buttonRepeat.due(true);
    return false;
}

// The check between two cells of a full redraw. A new press, even one
// already over, or any key stops it; the key stays queued and the press
// kept for the command loop.
bool redrawInterrupted() { return KeyPressed() || mousePressWaiting(); }

void takeKey() {
    uint8_t c = ReadKey();
    if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
    commandKey = c;
    extendedKey = c == DosCode::Extended ? ReadKey() : 0;
}

// One button's share of a pass: the cell and the command both come from one
// position reading. The click wins over a key read in the same pass.
void takeClick(MousePoint p) {
    commandKey = NoCommand;
    if (inGrid(p)) selectedIcon = iconAt(p);
    int k = menuButtonAt(p);
    if (k >= 0) commandKey = static_cast<uint8_t>(commandKeys[k]);
}

void updateSelection() {
    if (framedIcon != selectedIcon) {
        if (framedIcon != 0) drawCell(framedIcon);
        if (selectedIcon > iconCount()) selectedIcon = framedIcon;
        if (selectedIcon != 0) drawCell(selectedIcon);
    }
    framedIcon = selectedIcon;
}

// What ended a pass's wait besides a key, which is in commandKey.
struct PassInput {
    bool click = false;  // a press, or a held button due to act again
    int32_t notches = 0;
};

constexpr uint16_t LeftAndRight = 3;

// Shows the cursor until a key, a press, a wheel notch or a held button
// due to act again. A key and a click never act in one pass: a key typed
// before a press acts in its own pass, the press in the next; a key typed
// while a button is down is read and dropped, the click wins.
PassInput waitForInput() {
    mouseShow();
    PassInput input;
    InputWait wait(Watch::Mouse);
    for (;;) {
        wait.pass();
        if (KeyPressed()) {
            takeKey();
            // The buttons as they were when the key came: nothing is read
            // past it.
            if (leftPressed() || rightPressed()) {
                commandKey = NoCommand;
                extendedKey = 0;
            } else if (commandKey != NoCommand) {
                break;
            }
        }
        // Notches are looked at after each poll, as keys and presses are, so
        // that none waits unseen through the next one.
        input.notches = takeWheelNotches();
        if (input.notches != 0) break;
        const uint16_t buttons = buttonState();
        if (buttons == 0) buttonRepeat.reset();
        if (mousePressedAtReading() & LeftAndRight) {
            pressBegan = mousePosition();
            // The repeat of a held button counts from its press.
            buttonRepeat.reset();
            buttonRepeat.due(true);
            input.click = true;
            break;
        }
        // A third button ends the wait, as any button does, and gives nothing.
        if (mousePressedAtReading() != 0) break;
        input.notches = takeWheelNotches();
        if (input.notches != 0) break;
        if ((buttons & LeftAndRight) && heldActionDue(mousePosition())) {
            input.click = true;
            break;
        }
    }
    mouseHide();
    return input;
}

// The commands that run inside the inner loop and draw only the cells they
// change.
After runInnerCommand(uint8_t key) {
    switch (key) {
        case 'D': deleteIcon(selectedIcon); return After::Stay;
        case 'A': addBlankIcon(); return After::Stay;
        case 'U': undeleteIcon(selectedIcon); return After::Stay;
        case 'S': return saveLibrary();
        default: return After::Stay;
    }
}

After innerPass() {
    updateSelection();
    showViewInTitle();
    commandKey = NoCommand;
    extendedKey = 0;
    const PassInput input = waitForInput();
    // A note that something was not done lasts until this next command.
    endTitleNote();
    // Both buttons act alike, each from the position of the reading.
    if (input.click && leftPressed()) takeClick(mousePosition());
    if (input.click && rightPressed()) takeClick(mousePosition());
    const After after = runInnerCommand(commandKey);
    // A key that is no command may still move the view; so does the wheel,
    // a row a notch.
    if (commandKey == DosCode::Extended) moveView(firstAfterKey(extendedKey));
    if (input.notches != 0) moveView(scrolledFirst(firstShownIcon, input.notches, iconCount()));
    return after;
}

void drawMenuBar() {
    useBottomPanel();
    ClearViewPort();
    SetTextStyle(GothicFont, HorizDir, 2);
    SetColor(Red);
    OutTextXY(MenuTitle.x, MenuTitle.y, MenuTitle.text);
    SetTextStyle(SmallFont, HorizDir, 5);
    SetColor(LightGreen);
    OutTextXY(MenuVersion.x, MenuVersion.y, MenuVersion.text);
    SetTextStyle(SmallFont, HorizDir, 4);
    for (int k = 0; k < MenuButtons; ++k) drawButton(menuButtonFace(k), menuButtonSlot(k));
    SetColor(Black);
    for (int line = 0; line < 3; ++line)
        for (int k = 0; k < MenuButtons; ++k) OutTextXY(menuLabelX(k), menuLabelY(line), MenuLabels[k][line]);
    SetColor(Red);
    useFullScreen();
}

}  // namespace

void moveView(int32_t first) {
    if (first == firstShownIcon) return;
    firstShownIcon = first;
    viewMoved = true;
}

void redrawMainScreen() {
    // The button that chose the command that led here is still down for a
    // moment; it must neither stop this redraw nor act again on the new screen.
    // Wheel notches turned meanwhile were meant for another screen.
    forgetButtons();
    forgetWheelNotches();
    if (viewMoved) {
        clearArea(gridArea());
        viewMoved = false;
    }
    useFullScreen();
    {
        // A press that comes meanwhile stops it and is kept for the loop.
        BusyPolls busy(Watch::Mouse);
        const int64_t end = int64_t{firstShownIcon} + GridCells;
        for (int64_t i = firstShownIcon; i < end && i <= iconCount(); ++i) {
            if (redrawInterrupted()) break;
            drawCell(static_cast<int32_t>(i));
        }
    }
    drawMenuBar();
}

void commandLoop() {
    firstShownIcon = 1;
    viewMoved = false;
    for (;;) {
        redrawMainScreen();
        framedIcon = 0;
        After after;
        do {
            after = innerPass();
        } while (after == After::Stay && !isRedrawKey(commandKey) && !viewMoved);
        const uint8_t chosen = commandKey;
        if (extendedKey == 0) {
            // Export and Load read their prompt's keys into commandKey, so the
            // letter is kept aside and exactly one of these runs.
            switch (chosen) {
                case 'X': exportIcon(selectedIcon); break;
                case 'E': editIcon(selectedIcon); break;
                case 'L': loadIconFile(); break;
                case 'F': listIconFiles(); break;
                case 'C':
                    clearLibrary();
                    moveView(1);
                    break;
                default: break;
            }
        }
        if (chosen == 'Q') return;
    }
}

}  // namespace vexilo
