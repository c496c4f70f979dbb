// The demo workspace: its icon files are exactly what the text art makes.
#include "tool_fixture.h"

namespace vexilo::test {
namespace {

const fs::path Source = fs::path(VEXILO_SOURCE_DIR);

using DemoIcons = ToolTest;

// Runs the generator on the text art into an empty directory and compares the result with the
// stored icon files, first by name and then byte by byte.
TEST_F(DemoIcons, RegeneratedFilesEqualTheCheckedInOnes) {
    fs::create_directory(path("out"));
    RunResult r = run(MAKE_DEMO_ICONS_BIN, {(Source / "tools/demo/icons").string(), "out"});
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<std::string> made, checkedIn;
    for (const auto& e : fs::directory_iterator(path("out"))) made.push_back(e.path().filename().string());
    for (const auto& e : fs::directory_iterator(Source / "demo/ICONS"))
        checkedIn.push_back(e.path().filename().string());
    std::sort(made.begin(), made.end());
    std::sort(checkedIn.begin(), checkedIn.end());
    // Directory order is unspecified, hence the sorting. This must be an ASSERT because the loop
    // below opens the stored file under the same name.
    ASSERT_EQ(made, checkedIn);
    for (const std::string& name : made) {
        Bytes bytes = readBytes(path("out") / name);
        EXPECT_EQ(bytes, readBytes(Source / "demo/ICONS" / name)) << name;
        IconFileSummary s = summaryOfSize(bytes.size());
        // Skips the leading record when counting stray values. The min keeps the offset within a
        // file shorter than 900 bytes, as subspan may not start past the end.
        countOutOfRange(s, std::span<const uint8_t>(bytes).subspan(std::min<std::size_t>(900, bytes.size())));
        EXPECT_GT(s.icons, 0) << name;
        EXPECT_EQ(s.trailingBytes, 0) << name;
        EXPECT_EQ(s.outOfRangePixels, 0) << name;
        EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 900), Bytes(900, ClearPixel)) << name;
    }
}

TEST_F(DemoIcons, ConfigurationNamesTheIconDirectoryRelatively) {
    // Lines end in CR LF: the program ends a line at a carriage return.
    std::string cfg = readText(Source / "demo/VEXILO.CFG");
    // The line break in front makes this match a whole line, not the tail of a longer one.
    EXPECT_NE(cfg.find("\r\nPATH=ICONS\r\n"), std::string::npos) << cfg;
    EXPECT_EQ(cfg[0], ';');
    EXPECT_TRUE(fs::is_directory(Source / "demo/ICONS"));
}

TEST_F(DemoIcons, GeneratorRefusesFaultyArt) {
    const std::string row(30, '.');
    auto art = [&](int rows) {
        std::string s = "# test\n";
        for (int i = 0; i < rows; ++i) s += row + "\n";
        return s;
    };
    struct Case {
        const char* name;
        std::string text, message;
    };
    const Case cases[] = {
        {"short line", art(3) + std::string(29, '1') + "\n" + art(26), "BAD.txt:5: 29 characters, not 30"},
        {"bad character", art(10) + std::string(29, '1') + "g\n" + art(19), "BAD.txt:12: 'g' is not a slot"},
        {"short picture", art(12), "last picture has 12 lines, not 30"},
        {"cut by a name", art(12) + art(30), "BAD.txt:14: picture cut short after 12 lines"},
    };
    for (const Case& c : cases) {
        fs::create_directories(path("src"));
        fs::create_directories(path("out"));
        writeBytes(path("src/BAD.txt"), Bytes(c.text.begin(), c.text.end()));
        RunResult r = run(MAKE_DEMO_ICONS_BIN, {"src", "out"});
        EXPECT_EQ(r.code, 1) << c.name;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
        EXPECT_TRUE(fs::is_empty(path("out"))) << c.name;
    }
    // The same art made well gives a blank leading record and the picture,
    // column by column.
    std::string good = "# one\n" + std::string("0123456789abcdef.fedcba9876543") + "\n" + art(29).substr(7);
    // The substr(7) above cuts off "# test" and its line break, leaving 29 blank rows to complete
    // the 30.
    writeBytes(path("src/BAD.txt"), Bytes(good.begin(), good.end()));
    ASSERT_EQ(run(MAKE_DEMO_ICONS_BIN, {"src", "out"}).code, 0);
    Bytes made = readBytes(path("out/BAD.ico"));
    ASSERT_EQ(made.size(), 1800u);
    // Column c of the top row lies at 900 + c * 30. Character 29 of the art row is '3', and byte
    // 901 is the second row of column 0, which is blank; stored row by row it would be 1.
    EXPECT_EQ(made[900 + 0 * 30], 0);
    EXPECT_EQ(made[900 + 10 * 30], 10);
    EXPECT_EQ(made[900 + 15 * 30], 15);
    EXPECT_EQ(made[900 + 16 * 30], ClearPixel);
    EXPECT_EQ(made[900 + 29 * 30], 3);
    EXPECT_EQ(made[900 + 1], ClearPixel);
}

}  // namespace
}  // namespace vexilo::test
