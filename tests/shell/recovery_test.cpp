// Recovery of a left-over work file, in-process: the faults that a whole run
// cannot reach (the directory test passes first) and the choice of the name.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "dos/runtime_error.h"
#include "files/icon_file.h"
#include "library/icon_record.h"
#include "shell/recovery.h"
#include "shell/run_program.h"
#include "support/storage_recorder.h"

namespace vexilo {
namespace {

using testing::ScopedChdir;
using testing::SmallDisk;
using testing::TempDir;

// Runs recovery in-process against a work file built by hand in a temporary directory, with the
// global iconDir naming where the recovered icons go. Some tests call recoverLeftoverWorkFile and
// check its count, its error, the files left and the order of its storage steps; the others call
// only recoveryFileName. Since iconDir and recordBuffer are globals, the fixture resets them
// around each test.
constexpr const char* WorkFile = "TempSprt.A#$";

// Builds count work file records of 901 bytes: 900 pixel bytes, then a zero flag that marks the
// icon live. The pixel value is i % 16, so neighbouring icons differ and none equals a blank one,
// whose pixels are 16.
std::string liveIcons(int count) {
    std::string bytes;
    for (int i = 0; i < count; ++i) {
        bytes += std::string(900, static_cast<char>(i % 16));
        bytes += '\0';
    }
    return bytes;
}

class Recovery : public ::testing::Test {
protected:
    void SetUp() override { makeBlank(recordBuffer); }
    // The directory name would otherwise carry over into the next test in this process.
    void TearDown() override {
        iconDir.assign({});
        makeBlank(recordBuffer);
    }
    TempDir dir;
    // Must stay declared after dir: it is built from dir.path() and is destroyed first, before the
    // directory goes.
    ScopedChdir cd{dir.path()};
};

TEST_F(Recovery, WritesLiveIconsAndLeavesWorkFileAndBufferAsAtStart) {
    dir.mkdir("ICONS");
    iconDir.assign("ICONS\\");
    // Four records, the second flagged 1 and so deleted. Three icons are recovered, and the file
    // holds a leading record plus those three: 4 * 900 = 3600 bytes.
    std::string work = liveIcons(1) + std::string(900, '\x05') + '\x01' + liveIcons(2);
    dir.write(WorkFile, work);
    EXPECT_EQ(recoverLeftoverWorkFile(), 3);
    EXPECT_EQ(dir.read(WorkFile), work) << "the work file is only read";
    EXPECT_EQ(dir.read("ICONS/RECOVER1.ico").size(), 900u * 4);
    IconRecord blank;
    makeBlank(blank);
    EXPECT_EQ(std::memcmp(&recordBuffer, &blank, sizeof blank), 0) << "the buffer is blank again";
}

TEST_F(Recovery, FileCannotBeCreatedUnderRegularFile) {
    dir.write("PLAIN", "x");
    // PLAIN is a regular file, so a path that goes through it fails with ENOTDIR.
    iconDir.assign("PLAIN\\SUB\\");
    std::string work = liveIcons(2);
    dir.write(WorkFile, work);
    try {
        recoverLeftoverWorkFile();
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.code, ENOTDIR);
        EXPECT_NE(e.place.find("RECOVER1.ico"), std::string::npos) << e.place;
        EXPECT_NE(e.place.find(std::strerror(ENOTDIR)), std::string::npos) << e.place;
    }
    EXPECT_EQ(dir.read(WorkFile), work);
    EXPECT_EQ(dir.list(), (std::vector<std::string>{"PLAIN", WorkFile}));
}

TEST_F(Recovery, FullDiskLeavesNothingBehind) {
    SmallDisk disk(dir / "FULL", "4k");
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs: " << std::strerror(disk.error());
    iconDir.assign("FULL\\");
    std::string work = liveIcons(20);  // 18.9 kB of icons for a 4 kB disk
    // The work file lies outside the small disk, so only writing the recovery file can run out of
    // space.
    dir.write(WorkFile, work);
    try {
        recoverLeftoverWorkFile();
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.code, ENOSPC) << e.place;
        EXPECT_NE(e.place.find("RECOVER1.ico"), std::string::npos) << e.place;
    }
    EXPECT_EQ(dir.read(WorkFile), work);
    EXPECT_TRUE(dir.list("FULL").empty()) << "no temporary or partial file";
}

// The recovery file is written as Save writes its files: its writes, its
// flush, then its one new name, then one flush of the icon directory.
TEST_F(Recovery, WritesAsSafelyAsSave) {
    dir.mkdir("ICONS");
    iconDir.assign("ICONS\\");
    dir.write(WorkFile, liveIcons(70));
    testing::StorageRecorder recorder;
    EXPECT_EQ(recoverLeftoverWorkFile(nullptr, false), 70);
    EXPECT_EQ(testing::commitOrderProblem(recorder.events(), {"RECOVER1.ico"}), "");
}

struct NameCase {
    std::vector<std::string> files, dirs;
    std::string expected;
};

// Names match without regard to case, a directory takes a name too, and the lowest gap wins: with
// 1 and 3 taken, 2 is chosen. RECOVER01.ico does not take number 1.
TEST_F(Recovery, FirstNameNotTaken) {
    const NameCase cases[] = {
        {{}, {}, "RECOVER1.ico"},
        {{"RECOVER1.ico"}, {}, "RECOVER2.ico"},
        {{"recover1.ICO", "RECOVER3.ico"}, {}, "RECOVER2.ico"},
        {{"RECOVER1.ico", "RECOVER2.ico", "RECOVER10.ico"}, {}, "RECOVER3.ico"},
        {{}, {"RECOVER1.ico"}, "RECOVER2.ico"},
        {{"RECOVER1.ic", "RECOVER01.ico"}, {}, "RECOVER1.ico"},
    };
    int k = 0;
    for (const NameCase& c : cases) {
        // A directory per case, D0 to D5, keeps one case's files from taking names in the next.
        std::string sub = "D" + std::to_string(k++);
        dir.mkdir(sub);
        for (const auto& f : c.files) dir.write(sub + "/" + f, "");
        for (const auto& d : c.dirs) dir.mkdir(sub + "/" + d);
        iconDir.assign(sub + "\\");
        EXPECT_EQ(recoveryFileName(), sub + "\\" + c.expected);
    }
}

TEST_F(Recovery, LongIconDirKeepsWholeName) {
    // A 251-character icon directory leaves no room in 255 for the name.
    const std::string longDir = std::string(250, 'L') + "\\";
    iconDir.assign(longDir);
    // The expected name below is built from iconDir itself, so a directory cut short on assignment
    // would go unnoticed without this check. The whole name has 251 + 12 = 263 characters.
    ASSERT_EQ(iconDir.size(), 251u);
    EXPECT_EQ(recoveryFileName(), std::string(iconDir.view()) + "RECOVER1.ico");
}

}  // namespace
}  // namespace vexilo
