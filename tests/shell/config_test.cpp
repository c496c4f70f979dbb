// The configuration text to the icon directory.
#include <gtest/gtest.h>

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
        // Line ends: CR alone, CR LF, a bare LF is a character, ^Z ends the file.
        ConfigCase{"PATH=A\rPATH=B", "B\\"},
        ConfigCase{"PATH=A\r\nPATH=B", "B\\"},
        ConfigCase{"PATH=A\r\n\nPATH=B", "A\\"},
        ConfigCase{"PATH=A\nPATH=B", "A\nPATH=B\\"},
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
