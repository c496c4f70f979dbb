#include "shell/main_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "library/grid_cell.h"
#include "shell/screen_fixture.h"

namespace vexilo {
namespace {

class MainScreenTest : public testing::ScreenFixture {
protected:
    // The three label lines of each menu button.
    static constexpr const char* labels[11][3] = {
        {"Load/", "Merge", "Icons"}, {"Save", "Icons", ""},     {"List", "Files", ""},
        {"Export", "Icon", ""},      {"Edit", "Icon", ""},      {"Redraw", "Entire", "Screen"},
        {"Delete", "Icon", ""},      {" Un-", "delete", "Icon"}, {"Clear", " All", "Icons"},
        {"Add", "Blank", "Icon"},    {"Quit", "VEXI-", "LO"}};

    // Runs the command loop as start-up does; true when the script ran out
    // (the loop was still waiting), false when the loop returned.
    bool runLoop(std::string_view script) {
        attachScript(script);
        selectedIcon = 1;
        return runsToScriptEnd(commandLoop);
    }
    bool runLoopFrom(int32_t selection, std::string_view script) {
        attachScript(script);
        selectedIcon = selection;
        return runsToScriptEnd(commandLoop);
    }
    static IconRecord record(int32_t n) {
        readIcon(n);
        return recordBuffer;
    }
    // Paints icon 2's picture square, as if the screen had been drawn over;
    // only a redraw of the grid brings the cell back.
    static void damageCellTwo() {
        paintScreen(cellX(2) + 1, cellY(2) + 1, cellX(2) + 30, cellY(2) + 30, LightRed);
    }
    static bool cellTwoDamaged() { return pixel(cellX(2) + 15, cellY(2) + 15) == LightRed; }
    // Damages icon 2's cell right after the step before a final hold.
    void damageAfterKeyStep() {
        host_->afterStepsLeft = 1;
        host_->afterStep = damageCellTwo;
    }
};

// --- the menu bar -----------------------------------------------------------

TEST_F(MainScreenTest, MenuBarButtonsLabelsTitleAndTheStateLeftBehind) {
    attachScript("hold 100000");
    paintScreen(0, 421, 639, 479, LightRed);  // the bar is cleared first
    paintScreen(200, 200, 210, 210, LightRed);  // the grid area is not
    SetColor(LightCyan);
    redrawMainScreen();

    // Button 0: drawButton(1, 1, 40, 30, 1) in the bar.
    EXPECT_EQ(pixel(1, 422), White);
    EXPECT_EQ(pixel(2, 423), White);
    EXPECT_EQ(pixel(37, 448), colourMap[1]);
    EXPECT_EQ(pixel(40, 451), DarkGray);
    EXPECT_EQ(pixel(39, 450), DarkGray);
    EXPECT_EQ(pixel(0, 421), Black);
    // Button 10's face, slot 1 again, and the gap after it.
    EXPECT_EQ(pixel(537, 448), colourMap[1]);
    EXPECT_EQ(pixel(541, 440), Black);
    EXPECT_EQ(countColour(0, 421, 639, 479, LightRed), 0);
    EXPECT_EQ(countColour(200, 200, 210, 210, LightRed), 121);

    // Each label line in black at x = 50k + 5, y = 4, 12, 20 in the bar.
    for (int k = 0; k < 11; ++k) {
        for (int line = 0; line < 3; ++line) {
            const int x = 50 * k + 5, y = 421 + 4 + 8 * line;
            const std::string_view text = labels[k][line];
            const int black = countColour(x, y, x + 33, y + 7, Black);
            if (text.empty())
                EXPECT_EQ(black, 0) << k << "/" << line;
            else
                EXPECT_GT(black, 3) << k << "/" << line << " " << text;
        }
    }

    // Title in red and version in light green, right of the buttons.
    EXPECT_GT(countColour(548, 421, 639, 479, Red), 20);
    EXPECT_EQ(countColour(0, 421, 547, 479, Red), 0);
    EXPECT_GT(countColour(555, 446, 639, 479, LightGreen), 20);
    EXPECT_EQ(countColour(541, 421, 554, 479, LightGreen), 0);

    EXPECT_EQ(GetColor(), Red);
    EXPECT_EQ(TextHeight("j"), 8);
    EXPECT_EQ(TextWidth("m"), 6);
    PutPixel(0, 0, Yellow);  // the whole screen is the viewport again
    EXPECT_EQ(pixel(0, 0), Yellow);
}

// The texts pixel for pixel: each button's three lines, and the title and
// version, against the same texts drawn alone on a cleared screen.
TEST_F(MainScreenTest, MenuBarTextsStandExactlyWhereTheyBelong) {
    attachScript("hold 100000");
    redrawMainScreen();
    const std::string bar = screenCopy();
    auto at = [](const std::string& screen, int x, int y) { return static_cast<uint8_t>(screen[y * 640 + x]); };

    paintScreen(0, 0, 639, 479, White);
    SetViewPort(0, 421, GetMaxX(), GetMaxY(), true);
    SetTextStyle(SmallFont, HorizDir, 4);
    SetColor(Black);
    for (int k = 0; k < 11; ++k)
        for (int line = 0; line < 3; ++line) OutTextXY(50 * k + 5, 4 + 8 * line, labels[k][line]);
    const std::string reference = screenCopy();
    // A button face holds no black but its labels.
    for (int k = 0; k < 11; ++k)
        for (int y = 422; y <= 451; ++y)
            for (int x = 50 * k + 1; x <= 50 * k + 40; ++x)
                ASSERT_EQ(at(bar, x, y) == Black, at(reference, x, y) == Black) << "button " << k << " at " << x << "," << y;

    SetViewPort(0, 0, GetMaxX(), GetMaxY(), true);
    ClearViewPort();
    SetViewPort(0, 421, GetMaxX(), GetMaxY(), true);
    SetTextStyle(GothicFont, HorizDir, 2);
    SetColor(Red);
    OutTextXY(548, 0, "Vexilo");
    SetTextStyle(SmallFont, HorizDir, 5);
    SetColor(LightGreen);
    OutTextXY(555, 25, "Ver. 1.1");
    const std::string title = screenCopy();
    for (int y = 421; y <= 479; ++y)
        for (int x = 541; x <= 639; ++x) ASSERT_EQ(at(bar, x, y), at(title, x, y)) << x << "," << y;
}

// A redraw is busy drawing even where it repaints the same pixels: it must
// never wait in the host (a waiting point per cell blocks ~10 ms each).
TEST_F(MainScreenTest, RedrawNeverWaitsEvenOverAnUnchangedScreen) {
    for (int i = 0; i < 60; ++i) appendFilled(5);
    ScriptHost& h = attachScript("hold 1000");  // each waiting point would take 1 ms
    redrawMainScreen();
    redrawMainScreen();
    EXPECT_EQ(h.nowMs(), 0u);
    EXPECT_EQ(pixel(cellX(60) + 15, cellY(60) + 15), colourMap[5]);
}

// Input arriving while the grid is drawn: a key or a new press stops it
// before the next cell, and the key stays queued for the loop.
class ArrivingInputHost : public Host {
public:
    bool pointerAvailable() override { return true; }
    void openDisplay() override {}
    void closeDisplay() override {}
    void pump() override {
        if (++pumps == arriveAtPump) {
            if (key) input_.applyKey(key);
            for (uint16_t bit : {1, 2, 4})
                if (buttons & bit) input_.applyButton(bit, true, 0, 0);
        }
    }
    void wait(const Frame&, int) override { ++waits; }
    void delay(const Frame&, int) override {}
    uint64_t nowMs() override { return ++clock; }  // a millisecond per look at the clock
    void warpPointer(uint16_t, uint16_t) override {}
    void tone(unsigned) override {}
    void silence() override {}
    int pumps = 0, waits = 0, arriveAtPump = 5;
    uint8_t key = 0;
    uint16_t buttons = 0;
    uint64_t clock = 0;
};

TEST_F(MainScreenTest, InputArrivingDuringTheGridStopsItAtOnce) {
    struct Case {
        const char* name;
        uint8_t key;
        uint16_t buttons;
    };
    for (const Case c : {Case{"key", 'a', 0}, Case{"left", 0, 1}, Case{"middle", 0, 4}}) {
        SCOPED_TRACE(c.name);
        closeWorkFile();
        createWorkFile();
        for (int i = 0; i < 20; ++i) appendFilled(5);
        paintScreen(0, 0, 639, 479, Black);
        ArrivingInputHost h;
        h.key = c.key;
        h.buttons = c.buttons;
        attachHost(h);
        resetInputPoll();
        mouseReset();
        redrawMainScreen();
        detachHost();
        int drawn = 0;
        for (int n = 1; n <= 20; ++n) drawn += pixel(cellX(n) + 15, cellY(n) + 15) == colourMap[5];
        EXPECT_EQ(drawn, 4);  // the input came with the fifth cell's look
        EXPECT_EQ(h.waits, 0);
        EXPECT_EQ(h.input().keyCodesTyped() == 0, c.key == 0);
        EXPECT_EQ(pixel(1, 422), White);  // the menu bar is drawn all the same
    }
}

TEST_F(MainScreenTest, EmptyLibraryAtStartUp) {
    EXPECT_TRUE(runLoop(""));
    EXPECT_EQ(selectedIcon, 0);
    EXPECT_EQ(countColour(0, 0, 639, 420, Black), 640 * 421);
    EXPECT_EQ(pixel(1, 422), White);
}

// --- clicks -----------------------------------------------------------------

TEST_F(MainScreenTest, ClickOnTheGridSelectsTheCellUnderIt) {
    struct Case {
        const char* script;
        int32_t selected;
    };
    const Case cases[] = {
        {"click 31 10", 2},   // x = 31 is icon 1's last drawn column
        {"click 30 30", 1},   {"click 1 1", 1},
        {"click 31 31", 23},  {"click 100 40 right", 25},
        {"click 630 390", 1}, // icon 273 does not exist: the selection stays
        {"click 0 10", 1},    {"click 10 391", 1},  // outside the click area
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        closeWorkFile();
        createWorkFile();
        for (int i = 0; i < 30; ++i) appendFilled(3);
        EXPECT_TRUE(runLoop(c.script));
        EXPECT_EQ(selectedIcon, c.selected);
        EXPECT_TRUE(framed(c.selected));
        if (c.selected != 1) {
            EXPECT_FALSE(framed(1));
        }
    }
}

TEST_F(MainScreenTest, ClickRectanglesOfTheMenuButtons) {
    // Add blank is button 9: click rectangle (450, 421)-(488, 450).
    struct Case {
        const char* script;
        int32_t icons;
    };
    const Case cases[] = {
        {"click 450 421", 1}, {"click 488 450", 1},       {"click 470 430 right", 1},
        {"click 489 430", 0},  // on the drawn face, outside the click rectangle
        {"click 449 430", 0},  {"click 470 420", 0},      {"click 470 451", 0},
        {"click 470 430 middle", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        closeWorkFile();
        createWorkFile();
        EXPECT_TRUE(runLoop(c.script));
        EXPECT_EQ(iconCount(), c.icons);
    }
}

TEST_F(MainScreenTest, LoadFromTheCornerOfButtonZeroButNotFromItsFace) {
    // Load of a file that does not exist beeps; a click that gives no
    // command leaves the Enter key as a key that is no command.
    struct Case {
        const char* script;
        bool loaded;
    };
    for (const Case c : {Case{"click 0 421\nkey Enter", true}, Case{"click 40 430\nkey Enter", false}}) {
        SCOPED_TRACE(c.script);
        ScriptHost& h = attachScript(c.script);
        selectedIcon = 1;
        EXPECT_TRUE(runsToScriptEnd(commandLoop));
        EXPECT_EQ(h.tones().size(), c.loaded ? 1u : 0u);
    }
}

// --- keys -------------------------------------------------------------------

TEST_F(MainScreenTest, DeleteByLetterInEitherCaseOrByButton) {
    for (const char* script : {"key d", "key D", "click 301 430", "click 338 450", "click 300 421 right"}) {
        SCOPED_TRACE(script);
        closeWorkFile();
        createWorkFile();
        appendFilled(3);
        appendFilled(4);
        EXPECT_TRUE(runLoop(script));
        EXPECT_EQ(record(1).deleted, 1);
        EXPECT_EQ(record(2).deleted, 0);
        EXPECT_EQ(iconCount(), 2);
        EXPECT_EQ(countColour(cellX(1) + 3, cellY(1) + 3, cellX(1) + 28, cellY(1) + 28, colourMap[3]), 0);
    }
}

TEST_F(MainScreenTest, WhichKeysRedrawTheScreen) {
    // Extended keys whose second codes are command letters (F10 = 'D',
    // Del = 'S', PgDn = 'Q', Ins = 'R', 0 65 = 'A') give no command; with
    // every icon on the first row, the keys and the wheel that move the
    // view have nowhere to go, and draw nothing either.
    struct Case {
        const char* script;
        bool redraws;
    };
    const Case cases[] = {
        {"key r", true},       {"key R", true},        {"key code 255", true},
        {"click 260 430", true},
        {"key code 1", false}, {"key F10", false},     {"key Del", false},
        {"key PgDn", false},   {"key Ins", false},     {"key F1", false},
        {"key Up", false},     {"key code 0 65", false}, {"key Enter", false},
        {"key 7", false},      {"key z", false},
        {"key PgUp", false},   {"key Home", false},    {"key End", false},
        {"key Down", false},   {"wheel 1", false},     {"wheel -1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        closeWorkFile();
        createWorkFile();
        appendFilled(3);
        appendFilled(4);
        // The hold keeps the script going while a redraw repaints what the
        // screen already shows.
        attachScript(std::string(c.script) + "\nhold 50");
        damageAfterKeyStep();
        selectedIcon = 1;
        EXPECT_TRUE(runsToScriptEnd(commandLoop));  // none of them quits
        ASSERT_TRUE(host_->fired);
        EXPECT_EQ(cellTwoDamaged(), !c.redraws);
        EXPECT_EQ(iconCount(), 2);
        EXPECT_EQ(record(1).deleted, 0);
    }
}

TEST_F(MainScreenTest, KeyTypedDuringARedrawStopsItAndIsTaken) {
    appendFilled(3);
    appendFilled(4);
    attachScript("key ra\nhold 50");
    damageAfterKeyStep();
    selectedIcon = 1;
    EXPECT_TRUE(runsToScriptEnd(commandLoop));
    EXPECT_TRUE(cellTwoDamaged());  // the grid stopped before its first cell
    EXPECT_EQ(iconCount(), 3);      // and 'a' was not lost
    EXPECT_EQ(selectedIcon, 3);
    EXPECT_TRUE(framed(3));
    EXPECT_FALSE(framed(1));
}

TEST_F(MainScreenTest, QuitReturnsByKeyOrButton) {
    for (const char* script : {"key q", "key Q", "click 500 421", "click 538 450"}) {
        SCOPED_TRACE(script);
        EXPECT_FALSE(runLoop(script));
    }
}

// --- library commands through the loop --------------------------------------

TEST_F(MainScreenTest, AddBlankTwiceMovesTheFrame) {
    EXPECT_TRUE(runLoop("key a\nkey a"));
    EXPECT_EQ(iconCount(), 2);
    EXPECT_EQ(selectedIcon, 2);
    EXPECT_TRUE(framed(2));
    EXPECT_FALSE(framed(1));
    EXPECT_EQ(countColour(cellX(1) + 1, cellY(1) + 1, cellX(1) + 30, cellY(1) + 30, Black), 900);
}

TEST_F(MainScreenTest, ClearThenAddBlankLeavesOneBlankIcon) {
    appendFilled(3);
    appendFilled(4, 1);
    appendFilled(5);
    EXPECT_TRUE(runLoop("key c\nkey a"));
    EXPECT_EQ(iconCount(), 1);
    EXPECT_EQ(selectedIcon, 1);
    IconRecord r = record(1);
    EXPECT_EQ(r.deleted, 0);
    for (uint8_t v : r.pixels.bytes) ASSERT_EQ(v, ClearPixel);
    EXPECT_TRUE(framed(1));
    EXPECT_EQ(countColour(32, 0, 639, 420, Black), (640 - 32) * 421);
}

// --- held buttons -----------------------------------------------------------

TEST_F(MainScreenTest, HeldAddBlankRepeatsAtTheTypematicPace) {
    // At the press, after 500 ms, then every 100 ms.
    struct Case {
        int holdMs;
        int32_t icons;
    };
    for (const Case c : {Case{200, 1}, Case{550, 2}, Case{650, 3}, Case{1050, 7}}) {
        SCOPED_TRACE(c.holdMs);
        closeWorkFile();
        createWorkFile();
        const std::string script =
            "move 470 430\npress left\nhold " + std::to_string(c.holdMs) + "\nrelease left";
        EXPECT_TRUE(runLoop(script));
        EXPECT_EQ(iconCount(), c.icons);
        EXPECT_EQ(selectedIcon, c.icons);
    }
}

// The click wins over a key read while its button is down: the key is read
// and dropped, and nothing else happens, on a cell or on a menu button.
TEST_F(MainScreenTest, AKeyTypedWhileAButtonIsHeldIsDropped) {
    struct Case {
        const char* press;
        int32_t icons, selected;
    };
    for (const Case c : {Case{"move 45 15", 3, 2}, Case{"move 470 430", 4, 4}}) {
        SCOPED_TRACE(c.press);
        closeWorkFile();
        createWorkFile();
        for (int i = 0; i < 3; ++i) appendFilled(3);
        EXPECT_TRUE(runLoop(std::string(c.press) + "\npress left\nhold 100\nkey d\nhold 20\nkey a\nkey x\nhold 100\n"
                            "release left\nhold 5"));
        EXPECT_EQ(iconCount(), c.icons) << "one Add blank for the press on it, no more";
        EXPECT_EQ(selectedIcon, c.selected);
        for (int32_t n = 1; n <= iconCount(); ++n) EXPECT_EQ(record(n).deleted, 0) << n;
    }
}

// A key typed before a press acts in its own pass, and so does one typed
// after the release: in the order they came, with the click between.
TEST_F(MainScreenTest, KeysBeforeAPressAndAfterItsReleaseAct) {
    for (int i = 0; i < 3; ++i) appendFilled(3);
    EXPECT_TRUE(runLoop("key d\n+ move 45 15\n+ press left\n+ release left\n+ key d\nhold 5"));
    EXPECT_EQ(record(1).deleted, 1) << "the first d, on the selection before the click";
    EXPECT_EQ(record(2).deleted, 1) << "the second, on the icon clicked";
    EXPECT_EQ(record(3).deleted, 0);
    EXPECT_EQ(selectedIcon, 2);
}

TEST_F(MainScreenTest, DraggingAHeldButtonAcrossTheGridSelects) {
    for (int i = 0; i < 5; ++i) appendFilled(3);
    EXPECT_TRUE(runLoop("move 10 10\npress left\nmove 40 10\nmove 70 10\nhold 20\nrelease left"));
    EXPECT_EQ(selectedIcon, 3);
    EXPECT_TRUE(framed(3));
    EXPECT_FALSE(framed(2));
}

// A button held where it has nothing more to do waits like an idle screen:
// one pass of the loop for the whole hold, not one a waiting point (each
// pass would set the title, show the cursor again and poll on: a spin).
TEST_F(MainScreenTest, AButtonHeldWhereItHasNothingToDoWaits) {
    struct Case {
        const char* what;
        int x, y;
    };
    for (const Case& c : {Case{"on the selected cell", 15, 15}, Case{"on a cell without an icon", 100, 10},
                          Case{"below the grid, above the menu bar", 300, 400}}) {
        SCOPED_TRACE(c.what);
        closeWorkFile();
        createWorkFile();
        appendFilled(3);
        appendFilled(4);
        const std::string at = std::to_string(c.x) + " " + std::to_string(c.y);
        // The same start held 5 ms and 300 ms: the difference is the hold.
        ASSERT_TRUE(runLoop("move " + at + "\npress left\nhold 5\n"));
        const int passes = host_->titles, waits = host_->waits;
        ASSERT_TRUE(runLoop("move " + at + "\npress left\nhold 300\n"));
        EXPECT_GE(host_->waits - waits, 290);
        EXPECT_LE(host_->titles - passes, 1) << "passes of the loop while the button was held";
    }
}

TEST_F(MainScreenTest, AHeldButtonDraggedOntoAMenuButtonRunsNothing) {
    // Begun on a cell, or on Add blank, and dragged onto Clear All (k = 8)
    // and held there well past the repeat delay: only the button a press
    // began on repeats, so no library is cleared by a slip of the mouse.
    for (const char* start : {"move 10 10", "move 470 430"}) {
        SCOPED_TRACE(start);
        closeWorkFile();
        createWorkFile();
        for (int i = 0; i < 3; ++i) appendFilled(3);
        const int32_t before = iconCount();
        EXPECT_TRUE(runLoop(std::string(start) + "\npress left\nmove 420 430\nhold 1000\nrelease left"));
        EXPECT_GE(iconCount(), before) << "Clear ran";
        EXPECT_LE(iconCount(), before + 1) << "at most the one Add blank of the press";
    }
}

TEST_F(MainScreenTest, ButtonHeldOnRedrawNeitherStopsTheGridNorActsAgain) {
    appendFilled(3);
    appendFilled(4);
    // Redraw is button 5; the press is damaged over, and held for 300 ms.
    attachScript("move 260 430\npress left\nhold 300\nrelease left");
    host_->afterStepsLeft = 2;
    host_->afterStep = damageCellTwo;
    selectedIcon = 1;
    EXPECT_TRUE(runsToScriptEnd(commandLoop));
    ASSERT_TRUE(host_->fired);
    EXPECT_FALSE(cellTwoDamaged());
    EXPECT_EQ(pixel(cellX(2) + 15, cellY(2) + 15), colourMap[4]);

    // Still held at 700 ms, past the first repeat: no second redraw comes
    // to repair what is drawn over the grid then.
    closeWorkFile();
    createWorkFile();
    appendFilled(3);
    appendFilled(4);
    attachScript("move 260 430\npress left\nhold 1000\nrelease left");
    host_->afterStepsLeft = 2;  // during the hold
    host_->afterMs = 700;
    host_->afterStep = damageCellTwo;
    EXPECT_TRUE(runsToScriptEnd(commandLoop));
    ASSERT_TRUE(host_->fired);
    EXPECT_TRUE(cellTwoDamaged());
}

// The press on the editor's "Save changes and exit" box is still down when
// the main screen comes back: it neither stops the grid nor acts there, even
// dragged onto Add blank and held past the first repeat.
TEST_F(MainScreenTest, ButtonHeldAcrossAnEditorExitIsIgnoredUntilReleased) {
    appendFilled(3);
    appendFilled(4);
    EXPECT_TRUE(runLoop("key e\nmove 405 70\npress left\nhold 50\nmove 470 430\nhold 1000\nrelease left"));
    EXPECT_EQ(iconCount(), 2);
    EXPECT_EQ(pixel(cellX(2) + 15, cellY(2) + 15), colourMap[4]);
    EXPECT_TRUE(framed(1));
}

// --- large libraries --------------------------------------------------------

TEST_F(MainScreenTest, ThreeHundredIconsShowTheFirst273) {
    for (int i = 0; i < 300; ++i) appendFilled(3);
    EXPECT_TRUE(runLoop(""));
    EXPECT_EQ(pixel(cellX(273) + 15, cellY(273) + 15), colourMap[3]);
    EXPECT_EQ(countColour(cellX(1) + 3, cellY(1) + 3, cellX(273) + 28, cellY(273) + 28, Black), 0);
    EXPECT_EQ(countColour(0, 392, 639, 420, Black), 640 * 29);  // nothing below the grid
    EXPECT_TRUE(framed(1));
}

TEST_F(MainScreenTest, SelectionBeyondTheGridIsDrawnBelowIt) {
    for (int i = 0; i < 300; ++i) appendFilled(3);
    EXPECT_TRUE(runLoopFrom(280, ""));
    EXPECT_EQ(selectedIcon, 280);
    EXPECT_TRUE(framed(280));  // origin (181, 391)
    EXPECT_EQ(pixel(181 + 15, 391 + 15), colourMap[3]);
    EXPECT_EQ(countColour(0, 392, 180, 420, Black), 181 * 29);
}

TEST_F(MainScreenTest, AddBlankOnAFullGridSelectsIcon274BelowIt) {
    for (int i = 0; i < 273; ++i) appendFilled(3);
    EXPECT_TRUE(runLoop("key a"));
    EXPECT_EQ(iconCount(), 274);
    EXPECT_EQ(selectedIcon, 274);
    EXPECT_EQ(cellX(274), 1);
    EXPECT_EQ(cellY(274), 391);
    EXPECT_TRUE(framed(274));
    EXPECT_FALSE(framed(1));
}

}  // namespace
}  // namespace vexilo
