// The configuration text to the icon directory.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "shell/config.h"

namespace vexilo {
namespace {

struct ConfigCase {
    std::string text;
    std::string iconDir;
};

void PrintTo(const ConfigCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.text); }

class IconDirFromConfig : public ::testing::TestWithParam<ConfigCase> {};

TEST_P(IconDirFromConfig, Value) {
    EXPECT_EQ(iconDirFromConfig(GetParam().text).view(), GetParam().iconDir);
}

TEST_P(IconDirFromConfig, SameWhenReadInPieces) {
    // The file is read in chunks: every split point must give the same value.
    const std::string& text = GetParam().text;
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        ConfigReader reader;
        reader.feed(std::string_view(text).substr(0, cut));
        reader.feed(std::string_view(text).substr(cut));
        ASSERT_EQ(reader.finish().view(), GetParam().iconDir) << "cut at " << cut;
    }
}

const std::string L255 = "PATH=" + std::string(250, 'x');

INSTANTIATE_TEST_SUITE_P(
    Cases, IconDirFromConfig,
    ::testing::Values(
        // The four example lines.
        ConfigCase{"path = c:\\icons\\\r\n", "C:\\ICONS\\"},
        ConfigCase{"PATH=D:\\ART\\ICONS ;my icons\r\n", "D:\\ART\\ICONS\\"},
        ConfigCase{"; PATH=C:\\OLD\r\n", "\\"},
        ConfigCase{"Path=\r\n", "\\"},
        ConfigCase{"PATH=C:\\ICONS", "C:\\ICONS\\"},
        ConfigCase{"", "\\"},
        ConfigCase{"\r\n\r\n", "\\"},
        // Only a..z change case; other bytes stay as they are.
        ConfigCase{"path=\xe4\xb5z{}", "\xe4\xb5Z{}\\"},
        // Spaces go everywhere, tabs stay; a tab before PATH= makes no PATH line.
        ConfigCase{"P A T H = A B\r\n", "AB\\"},
        ConfigCase{"PATH=A\tB\r\n", "A\tB\\"},
        ConfigCase{"\tPATH=X\r\n", "\\"},
        ConfigCase{"MYPATH=X\r\n", "\\"},
        ConfigCase{"PATHS=X\r\n", "\\"},
        ConfigCase{"PATH=A;B;C\r\n", "A\\"},
        ConfigCase{"PATH=A\r\nPATH=B\r\n", "B\\"},
        ConfigCase{"PATH=A\r\nPATH=\r\n", "\\"},
        ConfigCase{"PATH=A\r\n;PATH=B\r\nX=1\r\n", "A\\"},
        // Line ends: CR alone, CR LF, LF alone; ^Z ends the file.
        ConfigCase{"PATH=A\rPATH=B", "B\\"},
        ConfigCase{"PATH=A\r\nPATH=B", "B\\"},
        ConfigCase{"PATH=A\r\n\nPATH=B", "B\\"},
        ConfigCase{"PATH=A\nPATH=B", "B\\"},
        ConfigCase{"PATH=A\n\rPATH=B\n", "B\\"},
        ConfigCase{"PATH=A\nPATH=\n", "\\"},
        ConfigCase{"PATH=A\n;PATH=B\nX=1\n", "A\\"},
        ConfigCase{L255 + "TAIL\nPATH=B\n", "B\\"},
        ConfigCase{"PATH=A\r\r\nPATH=B", "B\\"},
        ConfigCase{"PATH=A\x1aPATH=B\r\n", "A\\"},
        ConfigCase{"PATH=A\r\n\x1a\r\nPATH=B\r\n", "A\\"},
        ConfigCase{std::string("PATH=A\0B\r\n", 10), std::string("A\0B\\", 4)},
        // 255 characters of a line are read, the rest skipped to the line end.
        ConfigCase{L255 + "\r\n", std::string(250, 'X') + "\\"},
        ConfigCase{L255 + "TAIL\r\n", std::string(250, 'X') + "\\"},
        ConfigCase{L255 + "TAIL\r\nPATH=B\r\n", "B\\"},
        ConfigCase{";" + std::string(254, ' ') + "PATH=B\r\n", "\\"},
        ConfigCase{std::string(255, ' ') + "PATH=B\r\n", "\\"},
        ConfigCase{std::string(254, ' ') + "PATH=B\r\n", "\\"},
        ConfigCase{std::string(249, ' ') + "PATH=B\r\n", "B\\"},
        ConfigCase{std::string(250, ' ') + "PATH=B\r\n", "\\"},
        ConfigCase{"PATH=" + std::string(250, ' ') + "TAIL\r\n", "\\"},
        // Completion: one backslash appended, the first doubled pair reduced.
        ConfigCase{"PATH=C:\\\\ICONS\\\\\r\n", "C:\\ICONS\\\\\\"},
        ConfigCase{"PATH=\\\\\\\r\n", "\\\\\\"},
        ConfigCase{"PATH=\\\r\n", "\\"},
        ConfigCase{"PATH=A/\r\n", "A/\\"}));

// Nothing after the end-of-text byte is read: a huge or endless file behind
// it costs nothing. The pipe still holds what follows the block that had it,
// and, being non-blocking and never closed, would fail a further read.
TEST(ConfigReader, ReadsNoFurtherThanTheEndOfText) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ASSERT_EQ(::fcntl(fds[0], F_SETFL, O_NONBLOCK), 0);
    std::string text = "PATH=A\r\n\x1aPATH=B\r\n";
    text += std::string(8000 - text.size(), 'x');
    ASSERT_EQ(::write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ConfigReader reader;
    EXPECT_EQ(reader.readFrom(fds[0]), 0);
    EXPECT_TRUE(reader.ended());
    int left = 0;
    ASSERT_EQ(::ioctl(fds[0], FIONREAD, &left), 0);
    EXPECT_GT(left, 7000);
    EXPECT_EQ(reader.finish().view(), "A\\");

    // Without the byte the text goes on to the end of the file; a failed read
    // is reported.
    ConfigReader open;
    EXPECT_EQ(open.readFrom(fds[0]), EAGAIN) << "the rest of the pipe, then no end";
    ::close(fds[1]);
    ::close(fds[0]);
}

TEST(CompleteIconDir, OnlyFirstPairReduced) {
    struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"", "\\"},        {"\\", "\\"},           {"A\\", "A\\"},        {"A\\\\B", "A\\B\\"},
        {"A\\\\B\\", "A\\B\\\\"}, {"\\\\\\\\", "\\\\\\\\"}, {"C:", "C:\\"},
    };
    for (const auto& c : cases) EXPECT_EQ(completeIconDir(ShortString(c.in)).view(), c.out) << c.in;
}

TEST(CompleteIconDir, FullTextKeepsRoomForBackslash) {
    // The longest value a line can give (250 characters) still gets its backslash.
    ShortString dir = iconDirFromConfig(L255);
    EXPECT_EQ(dir.size(), 251u);
    EXPECT_EQ(dir[250], '\\');
}

}  // namespace
}  // namespace vexilo
