#include "library/work_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "dos/runtime_error.h"
#include "support/thrown_by.h"
#include "dos/temp_dir.h"
#include "library/command_state.h"
#include "library/icon_record.h"

namespace vexilo {
namespace {

using test::thrownBy;

class WorkFileTest : public testing::TempDirTest {
protected:
    void TearDown() override {
        closeWorkFile();
        TempDirTest::TearDown();
    }
    // A picture that tells icons apart: every pixel is `tag`.
    static void fillBuffer(uint8_t tag, uint8_t deleted = 0) {
        recordBuffer.pixels.bytes.fill(tag);
        recordBuffer.deleted = deleted;
    }
    std::string onDisk() const { return contentOf(workFileName); }
};

TEST(IconRecordLayout, PixelsAreStoredColumnByColumn) {
    const struct {
        int x, y;
        std::size_t byte;
    } cases[] = {{1, 1, 0}, {1, 2, 1}, {1, 30, 29}, {2, 1, 30}, {30, 30, 899}};
    IconImage image{};
    for (const auto& c : cases) {
        image.bytes.fill(0);
        image.at(c.x, c.y) = 9;
        EXPECT_EQ(image.bytes[c.byte], 9) << c.x << "," << c.y;
    }
    IconRecord blank{};
    blank.deleted = 7;
    makeBlank(blank);
    for (uint8_t b : blank.pixels.bytes) ASSERT_EQ(b, ClearPixel);
    EXPECT_EQ(blank.deleted, 0);
}

// Save before any read writes the buffer as the leading record, so its first
// value matters. A re-executed child sees the globals as the program starts.
bool startsInItsInitialState() {
    IconRecord blank{};
    makeBlank(blank);
    return recordBuffer.pixels.bytes == blank.pixels.bytes && recordBuffer.deleted == 0 && selectedIcon == 0 &&
           framedIcon == 0 && commandKey == NoCommand && extendedKey == 0;
}

TEST(ProgramStart, BufferIsBlankAndNoCommandHasCome) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(startsInItsInitialState() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

TEST_F(WorkFileTest, EmptyWorkFileHasNoIcons) {
    makeFile(workFileName, std::string(2000, 'x'));  // left behind by an earlier run
    createWorkFile();
    EXPECT_EQ(iconCount(), 0);
    for (int32_t n : {0, 1, -1, INT32_MIN, INT32_MAX}) EXPECT_FALSE(iconExists(n)) << n;
    EXPECT_EQ(onDisk(), "");
}

TEST_F(WorkFileTest, AppendAddsTheNextIconAndLeavesTheOthers) {
    createWorkFile();
    for (uint8_t tag = 1; tag <= 3; ++tag) {
        fillBuffer(tag);
        appendIcon();
        EXPECT_EQ(iconCount(), tag);
        EXPECT_TRUE(iconExists(tag));
        EXPECT_FALSE(iconExists(tag + 1));
    }
    std::string disk = onDisk();
    ASSERT_EQ(disk.size(), 3u * IconRecordBytes);
    for (int n = 1; n <= 3; ++n) {
        const std::size_t base = static_cast<std::size_t>(IconRecordBytes) * (n - 1);
        EXPECT_EQ(disk.substr(base, IconBytes), std::string(IconBytes, static_cast<char>(n)));
        EXPECT_EQ(disk[base + IconBytes], 0);
        readIcon(n);
        EXPECT_EQ(recordBuffer.pixels.bytes[0], n);
    }
}

TEST_F(WorkFileTest, RecordBytesFollowThePictureLayout) {
    createWorkFile();
    makeBlank(recordBuffer);
    appendIcon();
    recordBuffer.pixels.at(1, 2) = 3;
    recordBuffer.pixels.at(2, 1) = 4;
    recordBuffer.pixels.at(30, 30) = 5;
    recordBuffer.deleted = 1;
    appendIcon();
    std::string disk = onDisk();
    ASSERT_EQ(disk.size(), 1802u);
    EXPECT_EQ(disk[0], ClearPixel);
    EXPECT_EQ(disk[901 + 1], 3);
    EXPECT_EQ(disk[901 + 30], 4);
    EXPECT_EQ(disk[901 + 899], 5);
    EXPECT_EQ(disk[901 + 900], 1);
    EXPECT_EQ(disk[901 + 0], ClearPixel);
}

TEST_F(WorkFileTest, DeletedIconsKeepTheirNumberAndCanBeRewritten) {
    createWorkFile();
    for (uint8_t tag = 1; tag <= 3; ++tag) {
        fillBuffer(tag, tag == 2 ? 1 : 0);
        appendIcon();
    }
    EXPECT_EQ(iconCount(), 3);
    EXPECT_TRUE(iconExists(2));
    readIcon(2);
    EXPECT_EQ(recordBuffer.deleted, 1);
    EXPECT_EQ(recordBuffer.pixels.bytes[899], 2);
    recordBuffer.deleted = 0;  // undelete
    writeIcon(2);
    EXPECT_EQ(iconCount(), 3);
    std::string disk = onDisk();
    EXPECT_EQ(disk[901 + 900], 0);
    EXPECT_EQ(disk[2 * 901], 3);  // the neighbour is untouched
}

TEST_F(WorkFileTest, BufferKeepsTheLastIconRead) {
    createWorkFile();
    for (uint8_t tag = 1; tag <= 6; ++tag) {
        fillBuffer(tag);
        appendIcon();
    }
    readIcon(5);
    EXPECT_EQ(iconCount(), 6);  // asking for the size moves nothing into the buffer
    EXPECT_TRUE(iconExists(6));
    for (uint8_t b : recordBuffer.pixels.bytes) ASSERT_EQ(b, 5);
}

TEST_F(WorkFileTest, ClearThenQuitCycle) {
    createWorkFile();
    fillBuffer(1);
    appendIcon();
    closeWorkFile();
    createWorkFile();  // Clear
    EXPECT_EQ(iconCount(), 0);
    closeWorkFile();  // Quit
    eraseWorkFile();
    EXPECT_FALSE(std::filesystem::exists(workFileName));
    eraseWorkFile();  // gone already: nothing of this run's left to erase
}

// A second run started after the work file was deleted under the first one
// makes its own; the first one's Quit must leave that one alone.
TEST_F(WorkFileTest, QuitErasesOnlyThisRunsWorkFile) {
    claimWorkFile();
    createWorkFile();
    fillBuffer(1);
    appendIcon();
    EXPECT_TRUE(workFileNameStillOurs());
    std::filesystem::remove(workFileName);
    makeFile(workFileName, std::string(901, 'x'));  // the second run's library
    EXPECT_FALSE(workFileNameStillOurs());
    closeWorkFile();
    eraseWorkFile();
    releaseWorkFile();
    EXPECT_EQ(onDisk(), std::string(901, 'x'));
}

TEST_F(WorkFileTest, MisuseNeverCorruptsTheFile) {
    createWorkFile();
    fillBuffer(1);
    appendIcon();
    fillBuffer(9);
    EXPECT_EQ(thrownBy([] { readIcon(2); }).code, ShortReadError);
    EXPECT_EQ(thrownBy([] { writeIcon(0); }).code, EINVAL);
    EXPECT_EQ(thrownBy([] { writeIcon(INT32_MIN); }).code, EINVAL);
    EXPECT_EQ(thrownBy([] { writeIcon(3); }).code, EINVAL);  // would leave a gap
    EXPECT_EQ(onDisk(), std::string(900, '\1') + '\0');
}

TEST_F(WorkFileTest, UnwritableWorkFileEndsWithTheSystemCode) {
    makeDir(workFileName);
    RuntimeError e = thrownBy([] { createWorkFile(); });
    EXPECT_EQ(e.code, EISDIR);
    EXPECT_NE(e.place.find(workFileName), std::string::npos) << e.place;
    std::filesystem::remove(workFileName);

    // Through a link every write would go to the link's target: refused.
    ASSERT_EQ(symlink("/dev/full", workFileName), 0);
    e = thrownBy([] { createWorkFile(); });
    EXPECT_EQ(e.code, ELOOP);
    EXPECT_EQ(runtimeErrorReport(e),
              "Runtime error " + std::to_string(ELOOP) + " at create of TempSprt.A#$: a symbolic link, not followed");
}

// Reads bring a block of icons in; every write reaches both the file and
// that block, so what is read is always what the file holds.
TEST_F(WorkFileTest, ReadAheadNeverShowsAStaleIcon) {
    createWorkFile();
    for (int n = 1; n <= 300; ++n) {
        fillBuffer(static_cast<uint8_t>(n % 200));
        appendIcon();
    }
    const uint64_t before = workFileTransfers();
    for (int n = 1; n <= ReadAheadIcons; ++n) {
        readIcon(n);
        ASSERT_EQ(recordBuffer.pixels.bytes[0], n % 200) << n;
    }
    EXPECT_EQ(workFileTransfers() - before, 1u) << "a grid's worth of icons in one read";

    fillBuffer(77, 1);
    writeIcon(5);  // inside the block
    fillBuffer(0);
    readIcon(5);
    EXPECT_EQ(recordBuffer.pixels.bytes[0], 77);
    EXPECT_EQ(recordBuffer.deleted, 1);
    readIcon(300);  // outside it: read from the file
    EXPECT_EQ(recordBuffer.pixels.bytes[0], 100);
    readIcon(6);
    EXPECT_EQ(recordBuffer.pixels.bytes[0], 6);

    // Clear empties the file; nothing of the old block may come back.
    closeWorkFile();
    createWorkFile();
    fillBuffer(9);
    appendIcon();
    fillBuffer(0);
    readIcon(1);
    EXPECT_EQ(recordBuffer.pixels.bytes[0], 9);
}

TEST_F(WorkFileTest, BlockTransfersLeaveTheBufferAlone) {
    createWorkFile();
    std::array<IconRecord, 4> block{};
    for (std::size_t i = 0; i < block.size(); ++i) {
        block[i].pixels.bytes.fill(static_cast<uint8_t>(i + 1));
        block[i].deleted = i == 2 ? 1 : 0;
    }
    fillBuffer(42);
    const uint64_t before = workFileTransfers();
    appendIcons(block.data(), 4);
    EXPECT_EQ(workFileTransfers() - before, 1u);
    appendIcons(block.data(), 0);  // nothing to write
    EXPECT_EQ(iconCount(), 4);
    std::array<IconRecord, 4> back{};
    EXPECT_EQ(readIcons(2, back.data(), 4), 3) << "no further than the last icon";
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(back[i].pixels.bytes[0], i + 2);
        EXPECT_EQ(back[i].deleted, i == 1 ? 1 : 0);
    }
    EXPECT_EQ(recordBuffer.pixels.bytes[0], 42);
    EXPECT_EQ(thrownBy([&] { readIcons(5, back.data(), 4); }).code, ShortReadError);
}

// Which operations leave the library with changes that only the work file holds.
TEST_F(WorkFileTest, UnsavedChangesFollowTheWrites) {
    const struct {
        const char* what;
        void (*op)();
        bool changed;
    } cases[] = {
        {"read", [] { readIcon(1); }, false},
        {"appended", [] { appendIcon(); }, true},
        {"appended a block", [] { appendIcons(&recordBuffer, 1); }, true},
        {"rewritten", [] { writeIcon(1); }, true},
        {"saved after a change", [] { appendIcon(); markLibrarySaved(); }, false},
        {"changed after a save", [] { markLibrarySaved(); writeIcon(1); }, true},
        {"emptied again", [] { appendIcon(); closeWorkFile(); createWorkFile(); }, false},
    };
    for (const auto& c : cases) {
        createWorkFile();
        EXPECT_FALSE(unsavedChanges()) << "a new library has nothing to lose";
        fillBuffer(3);
        appendIcon();  // the icon the cases read and rewrite
        markLibrarySaved();
        c.op();
        EXPECT_EQ(unsavedChanges(), c.changed) << c.what;
        closeWorkFile();
    }
}

}  // namespace
}  // namespace vexilo
