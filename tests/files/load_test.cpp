// Load: what a file of any size adds, and the names that cannot be loaded.
#include <sys/stat.h>

#include <string>

#include "files/file_commands.h"
#include "library/work_file.h"
#include "files_fixture.h"

namespace vexilo::test {
namespace {

constexpr int Marker = 999;

class LoadTest : public FilesTest {
protected:
    // A library of five icons, the second deleted, and a marked buffer.
    void SetUp() override {
        FilesTest::SetUp();
        addIcons(5, {2});
        setBuffer(picture(Marker));
        recordBuffer.deleted = 7;
    }

    // A file of `size` bytes whose whole record r is picture(100 + r).
    Bytes iconFile(std::size_t size) {
        Bytes bytes;
        for (int r = 0; bytes.size() < size; ++r) {
            Picture p = picture(100 + r);
            bytes.insert(bytes.end(), p.begin(), p.end());
        }
        bytes.resize(size);
        return bytes;
    }

    void expectEndsWithClearedScreen() {
        EXPECT_EQ(viewportOrigin(), std::make_pair(0, 0));
        Bytes s = screen();
        EXPECT_TRUE(std::all_of(s.begin(), s.end(), [](uint8_t p) { return p == 0; })) << "screen not cleared";
    }
};

class LoadSizeTest : public LoadTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(LoadSizeTest, AppendsTheWholeRecordsAfterTheFirst) {
    const std::size_t size = GetParam();
    const int32_t added = size / IconBytes > 1 ? static_cast<int32_t>(size / IconBytes) - 1 : 0;
    writeBytes(icons / "SOME.ICO", iconFile(size));
    Bytes before = workBytes();
    typeName("SOME.ICO");

    loadIconFile();

    EXPECT_EQ(beeps(), 0u);
    ASSERT_EQ(iconCount(), 5 + added);
    Bytes after = workBytes();
    EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin())) << "the old icons changed";
    for (int32_t k = 1; k <= added; ++k) {
        readIcon(5 + k);
        EXPECT_TRUE(bufferPicture() == picture(100 + k)) << "icon " << 5 + k;
        EXPECT_EQ(recordBuffer.deleted, 0) << "icon " << 5 + k;
    }
    readIcon(2);
    EXPECT_EQ(recordBuffer.deleted, 1) << "a deleted icon stays deleted";
    expectEndsWithClearedScreen();
}

TEST_P(LoadSizeTest, LeavesTheLastRecordInTheBuffer) {
    const std::size_t size = GetParam();
    writeBytes(icons / "SOME.ICO", iconFile(size));
    typeName("SOME.ICO");
    loadIconFile();
    if (size >= 2 * IconBytes) {
        EXPECT_TRUE(bufferPicture() == picture(static_cast<int>(size / IconBytes) - 1 + 100));
        EXPECT_EQ(recordBuffer.deleted, 0);
    } else {
        EXPECT_TRUE(bufferPicture() == picture(Marker)) << "nothing read, the buffer as it was";
        EXPECT_EQ(recordBuffer.deleted, 7);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, LoadSizeTest,
                         ::testing::Values(0, 899, 900, 1000, 1799, 1800, 2699, 2700, 3150, 54900, 150 * 900 + 450,
                                           257 * 900, 258 * 900, 513 * 900 + 1));

// The icons reach the work file in blocks of at least 61, not one by one.
TEST_F(LoadTest, WritesTheWorkFileInBlocks) {
    writeBytes(icons / "MANY.ICO", iconFile(601 * IconBytes));
    typeName("MANY.ICO");
    const uint64_t before = workFileTransfers();
    loadIconFile();
    ASSERT_EQ(iconCount(), 605);
    EXPECT_LE(workFileTransfers() - before, 10u) << "600 icons in blocks of 61 or more";
}

TEST_F(LoadTest, LoadingTwiceAddsTwice) {
    writeBytes(icons / "TWO.ico", iconFile(3 * IconBytes));
    for (int i = 0; i < 2; ++i) {
        type("key two\nkey Enter\n");  // the search ignores letter case
        loadIconFile();
    }
    ASSERT_EQ(iconCount(), 9);
    const int expected[] = {101, 102, 101, 102};
    for (int k = 0; k < 4; ++k) {
        readIcon(6 + k);
        EXPECT_TRUE(bufferPicture() == picture(expected[k])) << "icon " << 6 + k;
    }
}

// A file that only gets opened for reading: its content and time stay.
TEST_F(LoadTest, NeverWritesTheIconFile) {
    Bytes content = iconFile(4 * IconBytes);
    writeBytes(icons / "KEEP.ICO", content);
    struct stat before {};
    ASSERT_EQ(stat((icons / "KEEP.ICO").c_str(), &before), 0);
    typeName("KEEP.ICO");
    loadIconFile();
    struct stat after {};
    ASSERT_EQ(stat((icons / "KEEP.ICO").c_str(), &after), 0);
    EXPECT_TRUE(readBytes(icons / "KEEP.ICO") == content);
    EXPECT_EQ(before.st_mtim.tv_sec, after.st_mtim.tv_sec);
    EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
    EXPECT_EQ(iconCount(), 8);
}

// Typed on the prompt, the work file is an icon file that grows while it is
// read; Load stops at the size it had when it was opened.
TEST_F(LoadTest, WorkFileItselfEnds) {
    Bytes work = workBytes();  // 5 records of 901 bytes: 5 whole records of 900
    std::string keys;
    for (std::size_t i = 0; i < iconDir.size(); ++i) keys += "key Backspace\n";
    type(keys + "key TEMPSPRT.A#$\nkey Enter\n");
    loadIconFile();
    ASSERT_EQ(iconCount(), 9);
    for (int32_t k = 1; k <= 4; ++k) {
        readIcon(5 + k);
        EXPECT_TRUE(std::equal(recordBuffer.pixels.bytes.begin(), recordBuffer.pixels.bytes.end(),
                               work.begin() + k * IconBytes))
            << "icon " << 5 + k;
    }
}

struct BadName {
    const char* label;
    std::string typed;
};

void PrintTo(const BadName& c, std::ostream* os) { *os << c.label; }

class LoadFailureTest : public LoadTest, public ::testing::WithParamInterface<BadName> {};

// One beep, the library and the buffer as they were, the screen cleared.
TEST_P(LoadFailureTest, BeepsOnceAndChangesNothing) {
    fs::create_directory(icons / "SUB.ICO");
    writeBytes(icons / "FILE.ICO", iconFile(3 * IconBytes));
    ASSERT_EQ(mkfifo((icons / "PIPE.ICO").c_str(), 0644), 0);
    Bytes before = workBytes();
    typeName(GetParam().typed);

    loadIconFile();

    EXPECT_EQ(beeps(), 1u);
    EXPECT_TRUE(workBytes() == before);
    EXPECT_TRUE(bufferPicture() == picture(Marker));
    EXPECT_EQ(recordBuffer.deleted, 7);
    expectEndsWithClearedScreen();
}

const BadName badNames[] = {
    {"missing", "NOSUCH"},
    {"directory", "SUB.ICO"},
    {"fifo", "PIPE.ICO"},
    {"below a file", "FILE.ICO\\X.ICO"},
    {"missing directory", "NODIR\\X.ICO"},
    {"trailing separator", "FILE.ICO\\"},
};

INSTANTIATE_TEST_SUITE_P(Names, LoadFailureTest, ::testing::ValuesIn(badNames), [](const auto& info) {
    std::string name;
    for (char ch : std::string(info.param.label)) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
});

}  // namespace
}  // namespace vexilo::test
