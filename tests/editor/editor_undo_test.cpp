// Undo and redo in the running editor: the keys it takes from the queue and
// those it leaves, strokes from press to release, held repeats, the beep,
// and the history ending with the session.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/dot_random.h"
#include "editor/editing_ops.h"
#include "host/dos_key_codes.h"
#include "editor_session.h"
#include "support/taken_input.h"
#include "editor_test_steps.h"

namespace vexilo {
namespace {

using testing::clickAt;
using testing::drainKeys;
using testing::patterned;

using testing::EditorSession;
using testing::HookedHost;

const std::string Undo = "key ctrl+z\n";
const std::string Redo = "key ctrl+y\n";
const std::string SaveAndExit = clickAt(405, 71);

// A drag with one button along row 10, from column 1 to column last.
std::string dragRow10(int last, const char* button = "left") {
    std::string s = "move 35 155\npress " + std::string(button) + "\n";
    for (int x = 2; x <= last; ++x) s += "move " + std::to_string(10 * x + 25) + " 155\n";
    return s + "release " + button + "\n";
}

class EditorUndo : public EditorSession {
protected:
    void SetUp() override {
        EditorSession::SetUp();
        resetRandom();
    }
    // The editor on icon 1 of a work file that holds start alone.
    bool editFrom(const IconImage& start, std::string_view script,
                  std::function<void(HookedHost&, int)> onWait = {}) {
        closeWorkFile();
        createWorkFile();
        appendPicture(start);
        return runEditor(script, 1, std::move(onWait));
    }
    int beeps() const {
        int n = 0;
        for (const ToneEntry& t : host_->tones()) n += t.hz == 500;
        return n;
    }
    // What the editor left in the keyboard queue, taken without a poll.
    std::string queued() { return drainKeys(*host_); }
};

TEST_F(EditorUndo, AStrokeIsOneStepFromPressToRelease) {
    struct Case {
        const char* what;
        std::string stroke;
        IconImage after;
    };
    IconImage row = blankPicture();
    for (int x = 1; x <= 30; ++x) row.at(x, 10) = 1;
    IconImage rightRow = blankPicture();
    for (int x = 1; x <= 30; ++x) rightRow.at(x, 10) = 6;
    // Dragged down onto the palette (slot 2) and back up: a colour picked
    // mid-stroke, the way back painted with it.
    IconImage twoColours = blankPicture();
    for (int x = 1; x <= 3; ++x) twoColours.at(x, 10) = 1;
    for (int y = 10; y <= 30; ++y) twoColours.at(4, y) = 2;
    const Case cases[] = {
        {"30 cells, left", dragRow10(30), row},
        {"30 cells, right", dragRow10(30, "right"), rightRow},
        {"a pick on the way", "move 35 155\npress left\nmove 60 155\nmove 60 385\nmove 60 155\nrelease left\n",
         twoColours},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(editFrom(blankPicture(), c.stroke + Undo + Undo + SaveAndExit));
        EXPECT_EQ(recordBuffer.pixels.bytes, blankPicture().bytes) << "one undo took the whole stroke";
        EXPECT_EQ(beeps(), 1) << "the second undo found nothing";
        EXPECT_TRUE(editFrom(blankPicture(), c.stroke + Undo + Redo + SaveAndExit));
        EXPECT_EQ(recordBuffer.pixels.bytes, c.after.bytes);
        EXPECT_EQ(beeps(), 0);
    }
}

// The stroke goes on while an undo key waits: it acts after the release,
// on the whole stroke.
TEST_F(EditorUndo, AKeyTypedDuringAStrokeActsAfterTheRelease) {
    appendPicture(blankPicture());
    const std::string script =
        "move 35 155\npress left\nmove 45 155\nmove 55 155\n" + Undo + "move 65 155\nmove 75 155\nrelease left\n";
    bool undoneWhileHeld = false;
    auto watch = [&](HookedHost& h, int) {
        if (h.input().buttonsHeld() && recordBuffer.pixels.at(1, 10) != 1 && recordBuffer.pixels.at(2, 10) == 1)
            undoneWhileHeld = true;
    };
    EXPECT_TRUE(runEditor(script + SaveAndExit, 1, watch));
    EXPECT_EQ(recordBuffer.pixels.bytes, blankPicture().bytes);
    EXPECT_FALSE(undoneWhileHeld);
    EXPECT_EQ(beeps(), 0);
}

// Every key but the undo and redo codes stays queued, in order, for the
// main loop; those are taken wherever they wait, in the order typed, even
// behind a letter, and the scan code of an extended key is no key.
TEST_F(EditorUndo, OnlyUndoAndRedoAreTakenFromTheQueue) {
    appendPicture(blankPicture());
    const std::string typed = std::string("c\x1A") + '\0' + "\x1A" + '\0' + "\x19" + "\x19x\x19\x1A";
    bool typedYet = false;
    auto typeAll = [&](HookedHost& h, int) {
        // All at one waiting point, once the click has painted (8, 5).
        if (typedYet || h.input().buttonsHeld() != 0 || recordBuffer.pixels.at(8, 5) != 1) return;
        typedYet = true;
        for (size_t i = 0; i < typed.size(); ++i) {
                if (typed[i] == '\0')
                    h.input().applyExtendedKey(static_cast<uint8_t>(typed[++i]));
                else
                    h.input().applyKey(static_cast<uint8_t>(typed[i]));
            }
    };
    EXPECT_TRUE(runEditor(clickAt(100, 100) + "hold 2000\n" + SaveAndExit, 1, typeAll));
    ASSERT_TRUE(typedYet);
    // Undo, redo, redo with nothing left to redo (a beep), undo.
    EXPECT_EQ(recordBuffer.pixels.bytes, blankPicture().bytes);
    EXPECT_EQ(beeps(), 1);
    EXPECT_EQ(queued(), std::string("c") + '\0' + "\x1A" + '\0' + "\x19" + "x");
}

TEST_F(EditorUndo, HeldCommandRepeatsAreAStepEach) {
    const IconImage start = patterned();
    // Held 650 ms: at the press, at 500 ms and at 600 ms.
    struct Case {
        const char* what;
        int y;
        const char* button;
    };
    const Case cases[] = {{"rotate", 121, "left"}, {"fill", 91, "right"}, {"dot", 131, "left"}};
    for (const Case& c : cases) {
        for (int undos = 0; undos <= 4; ++undos) {
            SCOPED_TRACE(std::string(c.what) + ", undos " + std::to_string(undos));
            // The picture after each repeat, made with the same operations.
            resetRandom();
            std::vector<IconImage> states{start};
            recordBuffer.pixels = start;
            for (int i = 0; i < 3; ++i) {
                if (c.y == 121) rotatePicture();
                if (c.y == 91) fillPicture(6);
                if (c.y == 131) {
                    const EditorCell cell = randomCell();
                    recordBuffer.pixels.at(cell.x, cell.y) = 1;
                }
                states.push_back(recordBuffer.pixels);
            }
            resetRandom();
            std::string script = "move 405 " + std::to_string(c.y) + "\npress " + c.button +
                                 "\nhold 650\nrelease " + c.button + "\nhold 50\n";
            for (int i = 0; i < undos; ++i) script += Undo;
            EXPECT_TRUE(editFrom(start, script + SaveAndExit));
            EXPECT_EQ(recordBuffer.pixels.bytes, states[std::max(0, 3 - undos)].bytes);
            EXPECT_EQ(beeps(), undos > 3 ? 1 : 0);
        }
    }
}

TEST_F(EditorUndo, PickingAColourIsNoStep) {
    EXPECT_TRUE(editFrom(blankPicture(), clickAt(100, 100) + clickAt(60, 385) + clickAt(85, 385, "right") + Undo + SaveAndExit));
    EXPECT_EQ(recordBuffer.pixels.bytes, blankPicture().bytes) << "the undo took the paint";
    EXPECT_EQ(beeps(), 0);
    // Undo does not take back the colour boxes; the next paint uses the pick.
    EXPECT_FALSE(editFrom(blankPicture(), clickAt(60, 385) + clickAt(100, 100) + Undo + "hold 10\n"));
    EXPECT_EQ(boxSlot(200), 2);
    EXPECT_TRUE(editFrom(blankPicture(), clickAt(60, 385) + clickAt(100, 100) + Undo + Redo + SaveAndExit));
    IconImage want = blankPicture();
    want.at(8, 5) = 2;
    EXPECT_EQ(recordBuffer.pixels.bytes, want.bytes);
}

TEST_F(EditorUndo, RedoKeysAndANewStepAfterUndos) {
    IconImage second = blankPicture();
    second.at(8, 5) = 1;
    second.at(9, 5) = 1;
    struct Case {
        const char* what;
        std::string keys;
        IconImage want;
        int beeps;
    };
    IconImage first = blankPicture();
    first.at(8, 5) = 1;
    IconImage other = blankPicture();
    other.at(20, 20) = 1;
    const Case cases[] = {
        {"ctrl+y", Undo + Undo + Redo + Redo, second, 0},
        {"ctrl+shift+z", Undo + Undo + "key ctrl+shift+z\nkey ctrl+shift+z\n", second, 0},
        {"code 25", Undo + "key code 25\n", second, 0},
        {"one undo", Undo, first, 0},
        {"nothing to redo", Redo, second, 1},
        {"more undos than steps", Undo + Undo + Undo + Undo, blankPicture(), 2},
        {"a new step drops the redo", Undo + Undo + clickAt(225, 255) + Redo, other, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(editFrom(blankPicture(), clickAt(100, 100) + clickAt(110, 100) + c.keys + SaveAndExit));
        EXPECT_EQ(recordBuffer.pixels.bytes, c.want.bytes);
        EXPECT_EQ(beeps(), c.beeps);
    }
}

// The history is one session's: after Save or Abort, the next Edit has
// nothing to undo or redo, and the icon stays as it was saved.
TEST_F(EditorUndo, TheNextEditStartsWithNoHistory) {
    const std::string exits[] = {SaveAndExit, clickAt(405, 81)};
    for (const std::string& exit : exits) {
        SCOPED_TRACE(exit);
        closeWorkFile();
        createWorkFile();
        appendPicture(blankPicture());
        EXPECT_TRUE(runEditor(clickAt(100, 100) + clickAt(405, 101) + Undo + exit));
        const std::string file = workFileBytes();
        EXPECT_TRUE(runEditor(Undo + Redo + "key ctrl+shift+z\n" + SaveAndExit));
        EXPECT_EQ(beeps(), 3);
        EXPECT_EQ(workFileBytes(), file);
    }
}

// Keys typed before the editor began are the main screen's, undo keys
// too: they stay queued in order, and the editor takes only its own.
TEST_F(EditorUndo, KeysTypedBeforeTheEditorBeganAreNotItsOwn) {
    appendPicture(blankPicture());
    auto typedBefore = [](HookedHost& h) {
        h.input().applyKey(DosCode::CtrlZ);
        h.input().applyKey('a');
    };
    EXPECT_TRUE(runEditor(clickAt(100, 100) + Undo + Redo + SaveAndExit, 1, {}, typedBefore));
    IconImage want = blankPicture();
    want.at(8, 5) = 1;
    EXPECT_EQ(recordBuffer.pixels.bytes, want.bytes);
    EXPECT_EQ(beeps(), 0) << "the Ctrl+Z typed before found nothing to undo";
    EXPECT_EQ(queued(), "\x1A" "a");
}

// A click while the beep sounds: the host takes the press during the
// beep's Delay and the release at the next pump, as the SDL host does. The
// press must still be read, here on "Save changes and exit".
TEST_F(EditorUndo, AClickDuringTheBeepCounts) {
    appendPicture(blankPicture());
    bool pressed = false, released = false;
    auto press = [&](HookedHost& h) {
        if (pressed) return;
        pressed = true;
        h.setButtons(1, 405, 71);
    };
    auto release = [&](HookedHost& h) {
        if (!pressed || released) return;
        released = true;
        h.setButtons(0, 405, 71);
    };
    auto hooks = [&](HookedHost& h) {
        h.onDelay = press;
        h.onPump = release;
    };
    EXPECT_TRUE(runEditor(clickAt(100, 100) + Undo + Undo + "hold 1000\n", 1, {}, hooks));
    EXPECT_TRUE(released);
    EXPECT_EQ(beeps(), 1);
    EXPECT_EQ(workFileBytes().substr(0, 900), std::string(900, static_cast<char>(ClearPixel)));
}

// Undo draws nothing new: with the grid as it was, the screen is exactly
// the screen before the step, readout included.
TEST_F(EditorUndo, UndoRestoresTheScreenItChanged) {
    appendPicture(patterned());
    std::vector<uint8_t> before;
    auto keep = [&](HookedHost& h, int) {
        // Just before the right click.
        if (before.empty() && h.stepsLeft() == 3) {
            const Frame f = graph::frame(false);
            before.assign(f.pixels, f.pixels + ScreenWidth * ScreenHeight);
        }
    };
    // The readout of the first click stays as it was; the second click's
    // cell is painted over and undone.
    EXPECT_FALSE(runEditor(clickAt(100, 100) + "hold 5\n" + clickAt(105, 100, "right") + Undo + "hold 5\n", 1, keep));
    ASSERT_FALSE(before.empty());
    const Frame f = graph::frame(false);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), f.pixels));
}

}  // namespace
}  // namespace vexilo
