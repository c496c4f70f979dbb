// Files that cannot be written: one beep, the library, any old file of the
// name and the files finished before all intact, no temporary file left.
#include <sys/mount.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

#include "files/file_commands.h"
#include "files_fixture.h"

namespace vexilo::test {
namespace {

constexpr int Marker = 999;

enum class Command { Save, Export };

struct BadTarget {
    const char* label;
    std::string typed;  // after iconDir; a leading '|' erases iconDir first
};

void PrintTo(const BadTarget& c, std::ostream* os) { *os << c.label; }

const BadTarget badTargets[] = {
    {"missing directory", "NODIR\\LIB"},
    {"target is a directory", "DIR.ICO"},
    {"below a regular file", "FILE.TXT\\LIB"},
    {"trailing separator", "DIR.ICO\\"},
    {"the work file", "|TEMPSPRT.A#$"},
};

class SafeWriteTest : public FilesTest, public ::testing::WithParamInterface<std::tuple<Command, BadTarget>> {
protected:
    void typeTarget(const std::string& typed) {
        std::string keys;
        std::string rest = typed;
        if (!rest.empty() && rest[0] == '|') {
            for (std::size_t i = 0; i < iconDir.size(); ++i) keys += "key Backspace\n";
            rest.erase(0, 1);
        }
        for (unsigned char c : rest) keys += "key code " + std::to_string(c) + "\n";
        type(keys + "key Enter\n");
    }

    void run(Command command) {
        if (command == Command::Save)
            saveLibrary();
        else
            exportIcon(2);
    }
};

TEST_P(SafeWriteTest, BeepsAndKeepsEverything) {
    const auto& [command, target] = GetParam();
    addIcons(40, {5});  // one file, so the name is not numbered
    fs::create_directory(icons / "DIR.ICO");
    writeBytes(icons / "DIR.ICO" / "INSIDE", {1, 2, 3});
    writeBytes(icons / "FILE.TXT", {4, 5, 6});
    Bytes work = workBytes();
    auto rootBefore = entries(root);
    auto iconsBefore = entries(icons);
    typeTarget(target.typed);
    commandKey = NoCommand;

    run(command);

    EXPECT_EQ(beeps(), 1u);
    EXPECT_TRUE(workBytes() == work);
    EXPECT_EQ(entries(root), rootBefore);
    EXPECT_EQ(entries(icons), iconsBefore);
    EXPECT_EQ(entries(icons / "DIR.ICO"), (std::set<std::string>{"INSIDE"}));
    EXPECT_TRUE(readBytes(icons / "FILE.TXT") == (Bytes{4, 5, 6}));
    EXPECT_EQ(viewportOrigin(), std::make_pair(0, 0));
    if (command == Command::Save) {
        EXPECT_EQ(commandKey, 255);
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, SafeWriteTest,
                         ::testing::Combine(::testing::Values(Command::Save, Command::Export),
                                            ::testing::ValuesIn(badTargets)),
                         [](const auto& info) {
                             std::string name = std::get<0>(info.param) == Command::Save ? "Save_" : "Export_";
                             for (char ch : std::string(std::get<1>(info.param).label))
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

// The second file of the series cannot take its name: no file of the
// series is written, the first neither, and the old files stay as they were.
TEST_F(SafeWriteTest, SeriesWithAnUnwritableNameWritesNothing) {
    addIcons(100);
    const Bytes old = concat({picture(500), picture(501)});
    writeBytes(icons / "SE1.ico", old);
    fs::create_directory(icons / "SE2.ico");
    typeName("SER");
    setBuffer(picture(Marker));
    saveLibrary();
    EXPECT_EQ(beeps(), 1u);
    EXPECT_TRUE(readBytes(icons / "SE1.ico") == old);
    EXPECT_EQ(entries(icons), (std::set<std::string>{"SE1.ico", "SE2.ico"}));
    EXPECT_TRUE(entries(icons / "SE2.ico").empty());
    EXPECT_EQ(commandKey, 255);
}

// What the user set on a file holds for Save as for every safe write: a link
// is written through, a file without write permission beeps and stays, a
// replaced file keeps its mode.
TEST_F(SafeWriteTest, SaveRespectsLinksAndPermissions) {
    addIcons(2);
    const Bytes old = concat({picture(500), picture(501)});
    const Bytes saved = concat({picture(Marker), picture(1), picture(2)});
    fs::create_directory(root / "ELSEWHERE");
    writeBytes(root / "ELSEWHERE" / "REAL.ico", old);
    fs::create_symlink("../ELSEWHERE/REAL.ico", icons / "LINK.ico");
    fs::create_symlink("../ELSEWHERE/NONE.ico", icons / "DANGLING.ico");
    writeBytes(icons / "LOCKED.ico", old);
    fs::permissions(icons / "LOCKED.ico", fs::perms(0444));
    writeBytes(icons / "PRIVATE.ico", old);
    fs::permissions(icons / "PRIVATE.ico", fs::perms(0600));
    const struct {
        const char* typed;
        std::size_t beeps;
    } cases[] = {{"LINK", 0}, {"DANGLING", 1}, {"LOCKED", 1}, {"PRIVATE", 0}};
    for (const auto& c : cases) {
        typeName(c.typed);
        setBuffer(picture(Marker));
        saveLibrary();
        EXPECT_EQ(beeps(), c.beeps) << c.typed;
    }
    EXPECT_TRUE(readBytes(root / "ELSEWHERE" / "REAL.ico") == saved);
    EXPECT_TRUE(fs::is_symlink(icons / "LINK.ico"));
    EXPECT_TRUE(fs::is_symlink(icons / "DANGLING.ico"));
    EXPECT_FALSE(fs::exists(root / "ELSEWHERE" / "NONE.ico"));
    EXPECT_TRUE(readBytes(icons / "LOCKED.ico") == old);
    EXPECT_TRUE(readBytes(icons / "PRIVATE.ico") == saved);
    EXPECT_EQ(fs::status(icons / "PRIVATE.ico").permissions(), fs::perms(0600));
    EXPECT_EQ(entries(icons), (std::set<std::string>{"LINK.ico", "DANGLING.ico", "LOCKED.ico", "PRIVATE.ico"}));
    EXPECT_EQ(entries(root / "ELSEWHERE"), (std::set<std::string>{"REAL.ico"}));
}

// A series of more files than the process may have descriptors open.
TEST_F(SafeWriteTest, SeriesLongerThanTheDescriptorLimit) {
    addIcons(3000);  // 51 files: 59, 49 times 60, and the last icon alone
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old), 0);
    struct rlimit low = old;
    low.rlim_cur = 32;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    typeName("BIG");
    saveLibrary();
    setrlimit(RLIMIT_NOFILE, &old);
    EXPECT_EQ(beeps(), 0u);
    EXPECT_EQ(entries(icons).size(), 51u);
    EXPECT_TRUE(readBytes(icons / "BI51.ico") == concat({picture(3000), picture(3000)}));
}

// A small file system of its own, to run out of room on.
class FullDiskTest : public SafeWriteTest {
protected:
    void SetUp() override {
        SafeWriteTest::SetUp();
        disk = icons / "FULL";
        fs::create_directory(disk);
        if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0)
            GTEST_SKIP() << "cannot mount a tmpfs: " << std::strerror(errno);
        mounted = true;
    }
    void TearDown() override {
        if (mounted) umount(disk.c_str());
        SafeWriteTest::TearDown();
    }
    fs::path disk;
    bool mounted = false;
};

TEST_F(FullDiskTest, OldFileSurvivesAFullDisk) {
    addIcons(59);
    Bytes old = concat({picture(500), picture(501)});
    writeBytes(disk / "OLD.ico", old);
    writeBytes(disk / "FILLER", Bytes(24 * 1024, 9));  // leaves less than the 54 000 bytes needed
    Bytes work = workBytes();
    typeName("FULL\\OLD");
    saveLibrary();
    EXPECT_EQ(beeps(), 1u);
    EXPECT_TRUE(readBytes(disk / "OLD.ico") == old);
    EXPECT_EQ(entries(disk), (std::set<std::string>{"OLD.ico", "FILLER"}));
    EXPECT_TRUE(workBytes() == work);
    EXPECT_EQ(commandKey, 255);
}

// The disk fills during the third file: the two before are not put in
// place either, and the old files of the names stay whole.
TEST_F(FullDiskTest, SeriesThatFillsTheDiskChangesNoFile) {
    addIcons(150);  // files of 59, 60 and 31 icons: 14, 14 and 8 pages of 4 kB
    ASSERT_EQ(mount(nullptr, disk.c_str(), nullptr, MS_REMOUNT, "size=160k"), 0) << std::strerror(errno);
    const Bytes old = concat({picture(500), picture(501)});
    writeBytes(disk / "SE1.ico", old);
    writeBytes(disk / "SE2.ico", old);
    writeBytes(disk / "FILLER", Bytes(24 * 1024, 9));  // leaves 32 pages: room for two files
    typeName("FULL\\SER");
    saveLibrary();
    EXPECT_EQ(beeps(), 1u);
    EXPECT_TRUE(readBytes(disk / "SE1.ico") == old);
    EXPECT_TRUE(readBytes(disk / "SE2.ico") == old);
    EXPECT_EQ(entries(disk), (std::set<std::string>{"SE1.ico", "SE2.ico", "FILLER"}));
}

TEST_F(FullDiskTest, ExportToAFullDisk) {
    addIcons(3);
    Bytes old = concat({picture(500), picture(501)});
    writeBytes(disk / "ONE.ico", old);
    // Fill what is left, to the last byte.
    {
        std::FILE* f = std::fopen((disk / "FILLER").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        Bytes block(4096, 1);
        while (std::fwrite(block.data(), 1, block.size(), f) == block.size()) {
        }
        std::fclose(f);
    }
    typeName("FULL\\ONE");
    exportIcon(3);
    EXPECT_EQ(beeps(), 1u);
    EXPECT_TRUE(readBytes(disk / "ONE.ico") == old);
    EXPECT_EQ(entries(disk), (std::set<std::string>{"ONE.ico", "FILLER"}));
    Bytes s = screen();
    EXPECT_TRUE(std::all_of(s.begin(), s.end(), [](uint8_t p) { return p == 0; }));
}


// A small file system that is then made read-only: nothing on it can be
// opened for writing, whoever runs the test.
class ReadOnlyDiskTest : public FullDiskTest {
protected:
    void SetUp() override {
        FullDiskTest::SetUp();
        if (!mounted) return;
        writeBytes(disk / "OLD.ico", old);
        if (mount(nullptr, disk.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            GTEST_SKIP() << "cannot make the tmpfs read-only: " << std::strerror(errno);
    }
    const Bytes old = concat({picture(500), picture(501), picture(502)});
};

// Load only reads, so a file it may not write loads all the same.
TEST_F(ReadOnlyDiskTest, LoadTakesAFileItCannotWrite) {
    addIcons(2);
    typeName("FULL\\OLD");
    loadIconFile();
    EXPECT_EQ(beeps(), 0u);
    ASSERT_EQ(iconCount(), 4);
    for (int32_t n = 3; n <= 4; ++n) {
        readIcon(n);
        EXPECT_TRUE(bufferPicture() == picture(498 + n)) << "icon " << n;
    }
}

TEST_F(ReadOnlyDiskTest, SaveBeepsAndLeavesTheDiskAsItWas) {
    addIcons(2);
    Bytes work = workBytes();
    typeName("FULL\\OLD");
    saveLibrary();
    EXPECT_EQ(beeps(), 1u);
    EXPECT_TRUE(readBytes(disk / "OLD.ico") == old);
    EXPECT_EQ(entries(disk), (std::set<std::string>{"OLD.ico"}));
    EXPECT_TRUE(workBytes() == work);
    EXPECT_EQ(commandKey, 255);
}

}  // namespace
}  // namespace vexilo::test
