// The main screen's view through libraries larger than its grid: which keys
// and wheel notches move it, what a moved page shows, and that the commands
// still act on the selected icon wherever the view is.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "paging/paging_fixture.h"

namespace vexilo {
namespace {

class PagingTest : public testing::PagingFixture {
protected:
    static IconRecord record(int32_t n) {
        readIcon(n);
        return recordBuffer;
    }
    // The pixels of a record that differ from icon n's picture.
    static int pictureDifferences(int32_t n, const IconRecord& r) {
        int differ = 0;
        for (int x = 1; x <= 30; ++x)
            for (int y = 1; y <= 30; ++y) differ += r.pixels.at(x, y) != paint(n, x, y);
        return differ;
    }
};

// 1 000 icons: the last icon's row begins at 988, so End shows 736..1000.
TEST_F(PagingTest, EachKeyAndWheelNotchMovesTheView) {
    makeLibrary(1000);
    struct Case {
        const char* script;
        int32_t first;
    };
    const Case cases[] = {
        {"key PgDn", 274},
        {"key PgDn\nkey PgDn\nkey PgDn", 820},
        {"key PgDn\nkey PgDn\nkey PgDn\nkey PgDn", 988},  // never beyond the last row
        {"key PgDn\nkey PgDn\nkey PgDn\nkey PgDn\nkey PgDn", 988},
        {"key PgDn\nkey PgUp", 1},
        {"key PgDn\nkey Up", 253},
        {"key PgUp", 1},
        {"key Down", 22},
        {"key Down\nkey Down\nkey Up", 22},
        {"key Up", 1},
        {"key End", 736},
        {"key End\nkey End", 736},
        {"key End\nkey Down", 757},
        {"key End\nkey Up", 715},
        {"key End\nkey PgUp", 463},
        {"key End\nkey PgDn", 988},
        {"key End\nkey PgDn\nkey Down", 988},
        {"key End\nkey PgDn\nkey End", 736},  // End also moves back up
        {"key End\nkey Home", 1},
        {"key code 0 81", 274},  // the codes of Page Down, typed as such
        {"wheel 1", 22},
        {"wheel 3", 64},
        {"wheel -1", 1},
        {"key End\nwheel -2", 694},
        {"wheel 1000", 988},
        {"key Left\nkey Right\nkey F1\nkey Ins", 1},  // other extended keys do nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        ASSERT_TRUE(runLoop(std::string(c.script) + "\nhold 5"));
        EXPECT_EQ(firstShownIcon, c.first);
        EXPECT_EQ(cellDifferences(1, c.first), 0);
        EXPECT_EQ(cellDifferences(21, c.first + 20), 0);
        EXPECT_EQ(cellDifferences(273, c.first + 272), 0);
        EXPECT_EQ(host_->title(), titleFor(c.first, std::min(c.first + 272, 1000), 1000));
        EXPECT_EQ(selectedIcon, 1);
    }
}

TEST_F(PagingTest, EndShowsTheLastIconsWithBlackCellsAfterThem) {
    makeLibrary(1000);
    ASSERT_TRUE(runLoop("hold 5\nkey End\nhold 5"));  // from a full first page
    EXPECT_EQ(firstShownIcon, 736);
    expectPage(736);  // 736..1000, then eight black positions
    EXPECT_EQ(countColour(0, 392, 639, 420, Black), 640 * 29);
    EXPECT_EQ(host_->title(), "Vexilo - icons 736-1000 of 1000");
}

TEST_F(PagingTest, ClickEditSaveOnTheSecondPageEditsTheIconShownThere) {
    makeLibrary(1000);
    // Position 5 of the second page is icon 278; the editor paints its pixel
    // (15, 15) in the left colour, slot 1, and saves.
    ASSERT_TRUE(runLoop("key PgDn\nclick 125 5\nkey e\nclick 175 205\nclick 405 70\nhold 5"));
    EXPECT_EQ(selectedIcon, 278);
    EXPECT_EQ(firstShownIcon, 274);  // the view is kept
    const IconRecord edited = record(278);
    EXPECT_EQ(edited.pixels.at(15, 15), 1);
    EXPECT_EQ(pictureDifferences(278, edited), 1);
    EXPECT_EQ(pictureDifferences(5, record(5)), 0);
    EXPECT_EQ(pixel(positionX(5) + 15, positionY(5) + 15), colourMap[1]);
}

// Export writes the record buffer as its leading record, and the buffer
// holds the selected icon once its cell was drawn, even with the cell off
// the screen: after paging away, Export of icon 5 is two records of icon 5.
TEST_F(PagingTest, TheLeadingRecordAfterPagingAwayIsTheSelectedIcon) {
    makeLibrary(1000);
    ASSERT_TRUE(runLoop("click 125 5\nkey PgDn\nkey x\nkey ONE\nkey Enter\nhold 5"));
    ASSERT_EQ(firstShownIcon, 274);
    const std::string file = testing::readFileBytes(dir_ + "/ONE.ico");
    ASSERT_EQ(file.size(), 2u * IconBytes);
    for (int k = 0; k < 2; ++k) {
        IconRecord r{};
        std::copy_n(file.begin() + k * IconBytes, IconBytes, r.pixels.bytes.begin());
        EXPECT_EQ(pictureDifferences(5, r), 0) << "record " << k;
    }
}

TEST_F(PagingTest, DeleteOnTheFourthPageShowsItsLabelThereAndNotOnThePageOne) {
    makeLibrary(1000);
    // The fourth page begins at 820; its position 10 is icon 829. The
    // screen is looked at while the hold after Delete runs.
    attachScript("key PgDn\nkey PgDn\nkey PgDn\nclick 275 5\nkey d\nhold 5\nkey Home\nhold 5");
    const int x0 = positionX(10), y0 = positionY(10);
    int grey = -1, black = -1;
    bool labelFramed = false;
    host_->afterStepsLeft = 3;
    host_->afterMs = 2;
    host_->afterStep = [&] {
        grey = countColour(x0 + 3, y0 + 3, x0 + 28, y0 + 28, LightGray);
        black = countColour(x0 + 3, y0 + 3, x0 + 28, y0 + 28, Black);
        labelFramed = framed(829);
    };
    selectedIcon = 1;
    ASSERT_TRUE(runsToScriptEnd(commandLoop));
    ASSERT_TRUE(host_->fired);
    EXPECT_EQ(record(829).deleted, 1);
    // On the fourth page: the label, light grey on black, in the frame.
    EXPECT_GT(grey, 10);
    EXPECT_EQ(grey + black, 26 * 26);
    EXPECT_TRUE(labelFramed);
    // Back on the first: icon 10 at position 10, and no label anywhere.
    EXPECT_EQ(firstShownIcon, 1);
    expectPage(1);
}

TEST_F(PagingTest, CommandsActOnTheSelectedIconWhereverTheViewIs) {
    makeLibrary(1000);
    // Icon 5 selected on the first page, then Delete after the view moved on
    // by a row (icon 5 just above the grid) or a page: icon 5 is deleted,
    // and the page shows nothing of it, not even at its top edge.
    struct Case {
        const char* key;
        int32_t first;
    };
    for (const Case c : {Case{"Down", 22}, Case{"PgDn", 274}}) {
        SCOPED_TRACE(c.key);
        closeWorkFile();
        createWorkFile();
        makeLibrary(1000);
        ASSERT_TRUE(runLoop(std::string("click 125 5\nkey ") + c.key + "\nkey d\nhold 5"));
        EXPECT_EQ(selectedIcon, 5);
        EXPECT_EQ(record(5).deleted, 1);
        EXPECT_EQ(firstShownIcon, c.first);
        expectPage(c.first);
        EXPECT_EQ(countColour(0, 0, 639, 1, Black), 640 * 2);
        EXPECT_EQ(countColour(0, 392, 639, 420, Black), 640 * 29);
    }

    // Selected on the second page, then back on the first: no cell of its
    // grid is framed, and icon 275 is drawn below it, where the first page
    // always draws the icons after 273.
    closeWorkFile();
    createWorkFile();
    makeLibrary(1000);
    ASSERT_TRUE(runLoop("key PgDn\nclick 35 5\nkey PgUp\nhold 5"));
    EXPECT_EQ(selectedIcon, 275);
    EXPECT_EQ(firstShownIcon, 1);
    expectPage(1);
    EXPECT_EQ(cellY(275), 391);
    EXPECT_TRUE(framed(275));
}

TEST_F(PagingTest, AClickSelectsTheIconShownAtItsPosition) {
    makeLibrary(1000);
    struct Case {
        const char* script;
        int32_t selected;
    };
    const Case cases[] = {
        {"key End\nclick 5 5", 736},
        {"key End\nclick 365 365", 1000},  // the last icon, position 265
        {"key End\nclick 395 365", 1},     // beyond it: the selection stays
        {"key PgDn\nclick 630 390", 546},
        {"wheel 2\nclick 31 31", 65},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        ASSERT_TRUE(runLoop(std::string(c.script) + "\nhold 5"));
        EXPECT_EQ(selectedIcon, c.selected);
        const int32_t p = c.selected - firstShownIcon + 1;
        if (p >= 1 && p <= GridCells) {
            EXPECT_EQ(cellDifferences(p, c.selected), 0);
        }
        expectPage(firstShownIcon);
    }
}

TEST_F(PagingTest, AddBlankAppendsWithoutMovingTheViewAndDrawsBelowTheGrid) {
    makeLibrary(546);  // two full pages
    ASSERT_TRUE(runLoop("key PgDn\nkey a\nhold 5"));
    EXPECT_EQ(iconCount(), 547);
    EXPECT_EQ(selectedIcon, 547);
    EXPECT_EQ(firstShownIcon, 274);
    // Counted from icon 274, icon 547 lies at (1, 391), below the grid,
    // as icon 274 does on the first page.
    EXPECT_EQ(cellX(547), 1);
    EXPECT_EQ(cellY(547), 391);
    EXPECT_TRUE(framed(547));
    EXPECT_EQ(host_->title(), titleFor(274, 546, 547));
}

TEST_F(PagingTest, ClearGoesBackToTheFirstPageAndLoadOrRedrawKeepTheView) {
    makeLibrary(600);
    ASSERT_TRUE(runLoop("key PgDn\nkey c\nhold 5"));
    EXPECT_EQ(firstShownIcon, 1);
    EXPECT_EQ(iconCount(), 0);
    EXPECT_EQ(host_->title(), "Vexilo");

    // R draws the current page again over a damaged cell (over it: clear
    // pixels keep the damage, as R does on the first page).
    makeLibrary(600);
    const int x = positionX(2) + 15, y = positionY(2) + 16;
    attachScript("key PgDn\nkey r\nhold 5");
    host_->afterStepsLeft = 1;  // once R is typed, before it is read
    host_->afterStep = [x, y] { paintScreen(x, y, x, y, LightRed); };
    selectedIcon = 1;
    paintScreen(0, 0, 639, 479, Black);
    ASSERT_TRUE(runsToScriptEnd(commandLoop));
    ASSERT_TRUE(host_->fired);
    EXPECT_EQ(firstShownIcon, 274);
    EXPECT_EQ(pixel(x, y), colourMap[paint(275, 15, 16)]);
}

// A notch is no key: it neither ends the file list or a prompt nor waits
// while the editor runs; each run must match the same steps without it.
TEST_F(PagingTest, WheelNotchesReachTheMainScreenOnly) {
    makeLibrary(1000);
    struct Case {
        const char* name;
        const char* withWheel;
        const char* without;
    };
    const Case cases[] = {
        {"file list", "key f\nwheel 3\nhold 5\nkey x\nhold 5", "key f\nhold 5\nkey x\nhold 5"},
        {"prompt", "key l\nwheel 2\nhold 5\nkey Enter\nhold 5", "key l\nhold 5\nkey Enter\nhold 5"},
        {"editor", "key e\nwheel 5\nhold 5\nclick 405 80\nhold 5", "key e\nhold 5\nclick 405 80\nhold 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(runLoop(c.without));
        const std::string expected = screenCopy();
        const auto tones = host_->tones();
        ASSERT_TRUE(runLoop(c.withWheel));
        EXPECT_EQ(firstShownIcon, 1);
        EXPECT_EQ(iconCount(), 1000);
        EXPECT_TRUE(screenCopy() == expected);
        EXPECT_EQ(host_->tones(), tones);
    }
    // And on the main screen it moves the view.
    ASSERT_TRUE(runLoop("wheel 2\nhold 5"));
    EXPECT_EQ(firstShownIcon, 43);
}

// While every icon fits the grid, no paging input moves it: the screen
// and the title stay exactly as they were. A pixel of icon 1's cell is
// damaged before the input comes, so that a redraw would show too.
TEST_F(PagingTest, EveryPagingInputDoesNothingWhileEveryIconFits) {
    const auto screenAfter = [this](const std::string& input) {
        paintScreen(0, 0, 639, 479, Black);
        testing::HookedScriptHost& h = attachScript("hold 1\n" + input + "\nhold 5");
        h.afterStepsLeft = h.stepsLeft() - 1;
        h.afterStep = [] { paintScreen(5, 5, 5, 5, LightRed); };
        selectedIcon = 1;
        EXPECT_TRUE(runsToScriptEnd(commandLoop));
        EXPECT_TRUE(h.fired);
        return screenCopy();
    };
    const char* inputs[] = {"key PgDn", "key PgUp", "key Down", "key Up",  "key Home",
                            "key End",  "wheel 1",  "wheel -1", "wheel 9", "key PgDn\nkey End\nwheel 3\nkey Down"};
    for (int32_t icons : {1, 21, 273}) {
        closeWorkFile();
        createWorkFile();
        makeLibrary(icons);
        const std::string still = screenAfter("hold 1");
        ASSERT_EQ(pixel(5, 5), LightRed);
        for (const char* input : inputs) {
            SCOPED_TRACE(std::to_string(icons) + " icons: " + input);
            EXPECT_TRUE(screenAfter(input) == still);
            EXPECT_EQ(firstShownIcon, 1);
            EXPECT_EQ(host_->title(), "Vexilo");
        }
    }
}

TEST_F(PagingTest, TheTitleNamesTheShownIconsOnceNotAllAreShownFromTheFirst) {
    struct Case {
        int32_t icons;
        const char* script;
        std::string title;
    };
    const Case cases[] = {
        {0, "", "Vexilo"},
        {273, "", "Vexilo"},
        {273, "key a", titleFor(1, 273, 274)},
        {100, "key Down", "Vexilo"},  // every icon fits: the view stays
        {274, "key Down", titleFor(22, 274, 274)},
        {600, "key End", titleFor(337, 600, 600)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.icons) + ": " + c.script);
        closeWorkFile();
        createWorkFile();
        makeLibrary(c.icons);
        ASSERT_TRUE(runLoop(std::string(c.script) + "\nhold 5"));
        EXPECT_EQ(host_->title(), c.title);
    }
}

// Above 32 767 icons, where a 16-bit selection ended.
TEST_F(PagingTest, FortyThousandIconsEndClickEditSave) {
    makeLibrary(40000);
    // The last row begins at 39 985, so End shows 39 733..40 000; icon
    // 40 000 is at position 268.
    ASSERT_TRUE(runLoop("key End\nclick 455 365\nkey e\nclick 175 205\nclick 405 70\nhold 5"));
    EXPECT_EQ(firstShownIcon, 39733);
    EXPECT_EQ(selectedIcon, 40000);
    const IconRecord edited = record(40000);
    EXPECT_EQ(edited.pixels.at(15, 15), 1);
    EXPECT_EQ(pictureDifferences(40000, edited), 1);
    EXPECT_EQ(pictureDifferences(39999, record(39999)), 0);
    EXPECT_EQ(pixel(positionX(268) + 15, positionY(268) + 15), colourMap[1]);
    EXPECT_EQ(host_->title(), titleFor(39733, 40000, 40000));
}

}  // namespace
}  // namespace vexilo
