// The file list: where each name goes, when lines beep, and the List command.
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "files/file_commands.h"
#include "files/file_list.h"
#include "files_fixture.h"

namespace vexilo::test {
namespace {

using Placed = std::tuple<int, int, std::string>;

class ListTest : public FilesTest {
protected:
    void touch(const std::string& name) { writeBytes(icons / name, {}); }

    // count names of 9 characters, five to a line.
    void manyNames(int count) {
        for (int i = 0; i < count; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "N%04d.ICO", i);
            touch(name);
        }
    }
};

TEST_F(ListTest, PlacesNamesInColumnsOfTwenty) {
    const std::vector<Placed> placed = {
        {0, 0, "A1.ICO"},         {120, 0, "A2222222.ICO"}, {240, 0, "A3.ICO"},  {360, 0, "A4.ICO"},
        {480, 0, "A5.ICO"},       {600, 0, "A6.ICO"},  // 600 + 6 * 6 = 636 still fits
        {0, 10, "A7XXXXX.ICO"},   {120, 10, "A8.ICO"},      {240, 10, "A9.ICO"}, {360, 10, "B1.ICO"},
        {480, 10, "B2.ICO"},      {0, 20, "B3X.ICO"},  // 600 + 7 * 6 = 642 does not
    };
    for (const auto& [x, y, name] : placed) touch(name);
    touch("NOTE.TXT");
    touch("C.ICO.BAK");
    EXPECT_EQ(drawFileList(1), 20);
    EXPECT_EQ(beeps(), 0u);
    EXPECT_EQ(std::string(fileName.view()), std::string(iconDir.view()) + "*.ICO");
    Bytes listed = screen();
    EXPECT_TRUE(listed == drawnAlone(0, 0, placed));
}

// Lower-case extensions and directories match too; a name too long for
// the line starts a new one even when it is the first.
TEST_F(ListTest, WhatMatchesAndLongNames) {
    struct Case {
        std::string entry;
        bool directory;
        int y;
    };
    const Case cases[] = {
        {"lower.ico", false, 0},
        {"FOLDER.ICO", true, 0},
        {std::string(100, 'L') + ".ICO", false, 0},  // 624 wide: fits
        {std::string(103, 'L') + ".ICO", false, 10},  // 642 wide: a new line first
    };
    for (const Case& c : cases) {
        fs::remove_all(icons);
        fs::create_directory(icons);
        if (c.directory)
            fs::create_directory(icons / c.entry);
        else
            touch(c.entry);
        EXPECT_EQ(drawFileList(1), c.y) << c.entry;
        Bytes listed = screen();
        EXPECT_TRUE(listed == drawnAlone(0, 0, {{0, c.y, c.entry}})) << c.entry;
    }
}

std::string nameOf(char first, std::size_t length) {
    return first + std::string(length - 5, '2') + ".ICO";
}

// A name wider than a column takes as many 120-pixel columns as its
// estimated width needs, so it never runs into the next name; one of 20
// characters still fits one.
TEST_F(ListTest, LongNamesTakeAsManyColumnsAsTheyNeed) {
    const std::vector<Placed> placed = {
        {0, 0, "A1.ICO"},
        {120, 0, nameOf('B', 21)},   // 126 wide: two columns
        {360, 0, "C1.ICO"},
        {0, 10, nameOf('D', 36)},    // 216 wide, from 480 past 639: a new line
        {240, 10, nameOf('E', 20)},  // 120 wide: one column
        {360, 10, nameOf('F', 41)},  // 246 wide: three columns, ends at 606
        {0, 20, "G1.ICO"},
    };
    for (const auto& [x, y, name] : placed) touch(name);
    EXPECT_EQ(drawFileList(1), 20);
    EXPECT_EQ(beeps(), 0u);
    Bytes listed = screen();
    EXPECT_TRUE(listed == drawnAlone(0, 0, placed));
}

// Each new line below the screen beeps as often as with short names.
TEST_F(ListTest, LongNamesBeepPerLine) {
    for (int i = 0; i < 100; ++i) {
        char head[8];
        std::snprintf(head, sizeof head, "%03d", i);
        touch(head + std::string(34, 'W') + ".ICO");  // 41 characters: two to a line
    }
    EXPECT_EQ(drawFileList(2), 490);
    EXPECT_EQ(beeps(), 4u);  // the lines at 480 and 490, twice each
}

TEST_F(ListTest, MissingDirectoryGivesEmptyList) {
    SetColor(Yellow);
    Rectangle(5, 5, 300, 300);
    iconDir = ShortString(std::string(iconDir.view()) + "NOSUCH\\");
    EXPECT_EQ(drawFileList(2), 0);
    Bytes s = screen();
    EXPECT_TRUE(std::all_of(s.begin(), s.end(), [](uint8_t p) { return p == 0; }));
}

struct BeepCase {
    int names;
    int beepCount;
    int lastY;
    std::size_t beeps;
};

void PrintTo(const BeepCase& c, std::ostream* os) { *os << c.names << " names, " << c.beepCount << " beeps a line"; }

class ListBeepTest : public ListTest, public ::testing::WithParamInterface<BeepCase> {};

// Lines up to y = 470 are silent; from y = 480 on each line beeps.
TEST_P(ListBeepTest, BeepsForLinesBelowTheScreen) {
    const BeepCase& c = GetParam();
    manyNames(c.names);
    EXPECT_EQ(drawFileList(c.beepCount), c.lastY);
    EXPECT_EQ(beeps(), c.beeps);
    for (const ToneEntry& t : script->tones()) EXPECT_EQ(t.durationMs, 200u);
}

INSTANTIATE_TEST_SUITE_P(Lines, ListBeepTest,
                         ::testing::Values(BeepCase{240, 1, 470, 0}, BeepCase{241, 1, 480, 1},
                                           BeepCase{245, 2, 480, 2}, BeepCase{246, 2, 490, 4},
                                           BeepCase{250, 1, 490, 2}));

// The last silent line is the last whose text still ends on the screen: at
// size 2 (a line 5 high every 7) the line at 469 ends at 473, the one at 476
// would end at 480, past the last line 479, and beeps.
TEST_F(ListTest, TheLastLineIsTheLastWhoseTextEndsOnTheScreen) {
    SetTextStyle(SmallFont, HorizDir, 2);
    ASSERT_EQ(TextHeight("j"), 5);
    ASSERT_EQ(TextWidth("m"), 4);
    manyNames(544);  // eight to a line: lines 0, 7, ..., 469
    EXPECT_EQ(drawFileList(1), 469);
    EXPECT_EQ(beeps(), 0u);
    touch("N9999.ICO");
    EXPECT_EQ(drawFileList(1), 476);
    EXPECT_EQ(beeps(), 1u);
}

struct ClosingCase {
    int names;
    int lineY;
};

void PrintTo(const ClosingCase& c, std::ostream* os) { *os << c.names << " names"; }

class ListCommandTest : public ListTest, public ::testing::WithParamInterface<ClosingCase> {};

// The closing line two lines below the last one, shown while the key is
// awaited; then one whole key is taken and the screen cleared.
TEST_P(ListCommandTest, ClosingLineAndKey) {
    const ClosingCase& c = GetParam();
    manyNames(c.names);
    type("key F10\nkey Q\n");
    script->capture = true;
    listIconFiles();
    ASSERT_EQ(script->frames.size(), 1u);
    EXPECT_EQ(script->stepsLeft(), 1u);
    EXPECT_EQ(script->input().keyCodesTyped(), 0u) << "the extended key is consumed whole";

    drawFileList(1);
    OutTextXY(0, c.lineY, "Press any key return to icons...");
    EXPECT_TRUE(script->frames[0] == screen());
}

INSTANTIATE_TEST_SUITE_P(Lines, ListCommandTest,
                         ::testing::Values(ClosingCase{0, 20}, ClosingCase{3, 20}, ClosingCase{7, 30},
                                           ClosingCase{250, 510}));

TEST_F(ListCommandTest, EndsWithClearedScreen) {
    manyNames(3);
    type("key x\n");
    listIconFiles();
    EXPECT_EQ(viewportOrigin(), std::make_pair(0, 0));
    Bytes s = screen();
    EXPECT_TRUE(std::all_of(s.begin(), s.end(), [](uint8_t p) { return p == 0; }));
    EXPECT_EQ(beeps(), 0u);
}

// Load lists with two beeps per line that no longer fits.
TEST_F(ListCommandTest, LoadBeepsTwicePerLine) {
    manyNames(246);
    type("key NOSUCH\nkey Enter\n");
    loadIconFile();
    EXPECT_EQ(beeps(), 4u + 1u);  // two lines below the screen, then the missing file
}

}  // namespace
}  // namespace vexilo::test
