/*
 * Calls the library commands directly, without the command loop, and checks what they leave in the
 * work file, on the screen and in the selection. Tests fill the library through the fixture, run a
 * command, then read records back or count colours inside a cell. The record buffer is shared:
 * commands and read-backs both use it, so some tests put known bytes in it first to see whether
 * they leak into a record or survive. Clearing also changes the viewport, which has to be set back
 * to the full screen before cells are drawn again.
 */
#include "library/library_commands.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "dos/runtime_error.h"
#include "library/grid_cell.h"
#include "shell/screen_fixture.h"

namespace vexilo {
namespace {

class LibraryCommandsTest : public testing::ScreenFixture {
protected:
    // Reads the file through a stream of its own, so it compares what has reached the file and not
    // what the library holds in memory.
    static std::string workFileBytes() {
        std::ifstream in(workFileName, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Returns a copy, because the next read replaces the buffer. The call itself overwrites
    // recordBuffer too, so a test that checks the buffer must do so first.
    static IconRecord record(int32_t n) {
        readIcon(n);
        return recordBuffer;
    }
};

TEST_F(LibraryCommandsTest, DeleteAndUndeleteIgnoreNumbersThatNameNoIcon) {
    appendFilled(3);
    appendFilled(4);
    const std::string bytes = workFileBytes();
    const std::string screen = screenCopy();
    // Clears the mark before the calls, so that the last check speaks of them alone.
    markLibrarySaved();
    // Both sides of the valid range 1 to 2: zero, a negative number, the number just past the end
    // and one far beyond it.
    for (int32_t n : {0, -1, 3, 100000}) {
        deleteIcon(n);
        undeleteIcon(n);
    }
    EXPECT_EQ(workFileBytes(), bytes);
    EXPECT_EQ(screenCopy(), screen);
    EXPECT_EQ(iconCount(), 2);
    EXPECT_FALSE(unsavedChanges()) << "nothing changed";
}

TEST_F(LibraryCommandsTest, DeleteFlagsTheRecordAndDrawsTheLabelCell) {
    appendFilled(3);
    appendFilled(4);
    selectedIcon = 2;
    drawCell(1);
    drawCell(2);
    deleteIcon(2);
    IconRecord r = record(2);
    EXPECT_EQ(r.deleted, 1);
    // Deleting only sets the flag; the 4s must remain, or there would be no picture to bring back.
    for (uint8_t v : r.pixels.bytes) ASSERT_EQ(v, 4);  // picture kept
    EXPECT_EQ(record(1).deleted, 0);
    EXPECT_EQ(iconCount(), 2);
    // Label cell under the frame: black and grey inside, no slot-4 colour.
    EXPECT_TRUE(framed(2));
    // Columns and rows 3 to 28 leave out the two rings of the selection frame, so only the label
    // is counted.
    EXPECT_EQ(countColour(cellX(2) + 3, cellY(2) + 3, cellX(2) + 28, cellY(2) + 28, colourMap[4]), 0);
    EXPECT_GT(countColour(cellX(2) + 3, cellY(2) + 3, cellX(2) + 28, cellY(2) + 28, LightGray), 0);
    EXPECT_EQ(pixel(cellX(1) + 15, cellY(1) + 15), colourMap[3]);

    // Deleting again rewrites the same record.
    const std::string bytes = workFileBytes();
    // The file must stay equal byte for byte, so a second delete neither toggles the flag nor
    // appends anything.
    deleteIcon(2);
    EXPECT_EQ(workFileBytes(), bytes);
}

TEST_F(LibraryCommandsTest, UndeleteBringsThePictureBackOverTheLabel) {
    // Left half coloured, right half clear: the label stays visible there.
    appendPicture([](int x, int) { return x <= 15 ? uint8_t{6} : ClearPixel; }, 1);
    drawCell(1);
    // The two outer rings are left out because drawing a live icon erases them to black, which
    // could take label pixels with it.
    const int rightGreyBefore = countColour(cellX(1) + 16, cellY(1) + 3, cellX(1) + 28, cellY(1) + 28, LightGray);
    ASSERT_GT(rightGreyBefore, 0);
    undeleteIcon(1);
    EXPECT_EQ(record(1).deleted, 0);
    EXPECT_EQ(countColour(cellX(1) + 1, cellY(1) + 1, cellX(1) + 15, cellY(1) + 30, colourMap[6]), 15 * 30);
    // The clear half is not painted, so exactly as many grey pixels remain as before.
    EXPECT_EQ(countColour(cellX(1) + 16, cellY(1) + 3, cellX(1) + 28, cellY(1) + 28, LightGray), rightGreyBefore);
}

TEST_F(LibraryCommandsTest, AddBlankOnAnEmptyLibraryCreatesAndFramesIconOne) {
    // Leaves a deleted, filled record in the buffer. The new icon must not inherit either the flag
    // or the 3s.
    recordBuffer.deleted = 1;
    recordBuffer.pixels.bytes.fill(3);
    addBlankIcon();
    EXPECT_EQ(iconCount(), 1);
    EXPECT_EQ(selectedIcon, 1);
    IconRecord r = record(1);
    EXPECT_EQ(r.deleted, 0);
    for (uint8_t v : r.pixels.bytes) ASSERT_EQ(v, ClearPixel);
    EXPECT_TRUE(framed(1));
    EXPECT_EQ(pixel(1 + 15, 1 + 15), Black);  // nothing drawn inside
}

// Deleted icons keep their numbers and still count: five icons, two of them deleted, make the new
// one number 6 and not 2 or 4.
TEST_F(LibraryCommandsTest, AddBlankAppendsAfterDeletedIcons) {
    for (int i = 1; i <= 5; ++i) appendFilled(static_cast<uint8_t>(i), i == 2 || i == 4);
    addBlankIcon();
    EXPECT_EQ(iconCount(), 6);
    EXPECT_EQ(selectedIcon, 6);
    EXPECT_EQ(record(2).deleted, 1);
    EXPECT_EQ(record(2).pixels.at(1, 1), 2);
    EXPECT_EQ(record(6).pixels.at(1, 1), ClearPixel);
}

TEST_F(LibraryCommandsTest, AddBlankTwiceMovesTheFrame) {
    addBlankIcon();
    framedIcon = selectedIcon;  // as the command loop's next pass leaves it
    addBlankIcon();
    EXPECT_EQ(selectedIcon, 2);
    EXPECT_TRUE(framed(2));
    EXPECT_FALSE(framed(1));
    // All 30 * 30 = 900 pixels are black again: the old frame is erased and the blank picture puts
    // nothing in its place.
    EXPECT_EQ(countColour(cellX(1) + 1, cellY(1) + 1, cellX(1) + 30, cellY(1) + 30, Black), 900);
}

TEST_F(LibraryCommandsTest, ClearEmptiesTheLibraryAndLeavesTheBottomPanelSet) {
    appendFilled(2);
    appendFilled(5, 1);
    selectedIcon = 2;
    paintScreen(0, 0, 639, 479, LightBlue);
    recordBuffer.pixels.bytes.fill(7);
    clearLibrary();
    EXPECT_EQ(iconCount(), 0);
    EXPECT_EQ(selectedIcon, 1);
    EXPECT_EQ(countColour(0, 0, 639, 479, Black), 640 * 480);
    EXPECT_EQ(recordBuffer.pixels.at(3, 3), 7);  // the buffer keeps its content
    // The viewport now starts at y = 421, so its (0, 0) is the screen's (0, 421).
    PutPixel(0, 0, Yellow);
    EXPECT_EQ(pixel(0, 421), Yellow);
    // The file is open again: Clear then Add blank gives one blank icon 1.
    SetViewPort(0, 0, GetMaxX(), GetMaxY(), true);
    addBlankIcon();
    EXPECT_EQ(iconCount(), 1);
    EXPECT_EQ(selectedIcon, 1);
    EXPECT_EQ(record(1).pixels.at(3, 3), ClearPixel);
}

// The message is only up while the file is made again: a work file that
// cannot be made leaves it on the screen, in the bottom panel at (1, 1).
TEST_F(LibraryCommandsTest, ClearShowsItsMessageInTheBottomPanelWhileTheFileIsMade) {
    SetTextStyle(SmallFont, HorizDir, 4);
    SetColor(Yellow);
    SetViewPort(0, 421, GetMaxX(), GetMaxY(), true);
    OutTextXY(1, 1, "Clearing Icons...");
    const std::string expected = screenCopy();
    // Makes sure the expected screen really holds the text; two screens without it would compare
    // equal.
    ASSERT_GT(countColour(0, 421, 639, 479, Yellow), 50);
    paintScreen(0, 0, 639, 479, LightBlue);
    SetColor(Yellow);

    // The work file is closed and removed first, so that its name is free for the directory. A
    // directory cannot be opened as a file to write, which makes the command fail just after it
    // has put up the message.
    closeWorkFile();
    std::remove(workFileName);
    std::filesystem::create_directory(workFileName);  // in the work file's place
    EXPECT_THROW(clearLibrary(), RuntimeError);
    EXPECT_EQ(screenCopy(), expected);
    // The directory has to go before a work file can be made under the same name.
    std::filesystem::remove(workFileName);
    createWorkFile();  // for the fixture's tear-down
}

TEST_F(LibraryCommandsTest, ClearOnAnEmptyLibrary) {
    clearLibrary();
    EXPECT_EQ(iconCount(), 0);
    EXPECT_EQ(selectedIcon, 1);
}

// Each command that changes the library leaves it with unsaved changes.
TEST_F(LibraryCommandsTest, CommandsThatChangeTheLibraryMarkIt) {
    const struct {
        const char* what;
        void (*command)();
    } cases[] = {
        {"Delete", [] { deleteIcon(1); }},
        {"Undelete", [] { undeleteIcon(1); }},
        {"Add blank", [] { addBlankIcon(); }},
        {"Clear", [] { clearLibrary(); }},
    };
    // The cases share one library and run in order: the icon appended in the first pass is
    // deleted, then undeleted, and Clear comes last. The mark is reset after the append, so only
    // the command can set it.
    for (const auto& c : cases) {
        SetViewPort(0, 0, GetMaxX(), GetMaxY(), true);
        if (iconCount() == 0) appendFilled(3);
        markLibrarySaved();
        c.command();
        EXPECT_TRUE(unsavedChanges()) << c.what;
    }
}

// The selection is 16 bits wide: the 32768th icon could not be selected.
TEST_F(LibraryCommandsTest, AddBlankStopsWithABeepAtThe16BitLimit) {
    struct Case {
        int32_t before;
        bool added;
    };
    // 32767 is the largest 16-bit signed number. From 32766 icons the new one still gets it; from
    // 32767 nothing is added, the selection stays at 5 and one 500 Hz tone sounds.
    for (const Case c : {Case{32766, true}, Case{32767, false}}) {
        SCOPED_TRACE(c.before);
        // Starts each case from an empty file, as the one before leaves more than 32000 icons
        // behind.
        createWorkFile();
        makeBlank(recordBuffer);
        for (int32_t i = 0; i < c.before; ++i) appendIcon();
        ASSERT_EQ(iconCount(), c.before);
        ScriptHost& h = attachScript("");
        selectedIcon = 5;
        addBlankIcon();
        if (c.added) {
            EXPECT_EQ(iconCount(), c.before + 1);
            EXPECT_EQ(selectedIcon, c.before + 1);
            EXPECT_TRUE(h.tones().empty());
        } else {
            EXPECT_EQ(iconCount(), c.before);
            EXPECT_EQ(selectedIcon, 5);
            ASSERT_EQ(h.tones().size(), 1u);
            EXPECT_EQ(h.tones()[0].hz, 500u);
        }
    }
}

}  // namespace
}  // namespace vexilo
