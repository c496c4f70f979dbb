// The whole program under a script: a library saved, cleared, loaded back
// identical and merged; the documentation's scripts run as they should.
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "files_fixture.h"

namespace vexilo::test {
namespace {

class ReplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        temp.emplace("files-replay");
        root = temp->path();
        icons = root / "ICONS";
        fs::create_directory(icons);
        std::ofstream(root / "VEXILO.CFG") << "; test workspace\r\nPATH=" << dosForm(icons.string()) << "\\\r\n";
    }
    void TearDown() override { temp.reset(); }

    // Runs the script in the workspace; the exit code.
    int replay(const std::string& script) {
        std::ofstream(root / "test.replay") << script;
        std::string command = "cd '" + root.string() + "' && '" VEXILO_REPLAY_BIN "' --tones tones.log test.replay";
        int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::vector<Picture> records(const fs::path& file) {
        Bytes bytes = readBytes(file);
        std::vector<Picture> out(bytes.size() / IconBytes);
        for (std::size_t r = 0; r < out.size(); ++r)
            std::copy_n(bytes.begin() + static_cast<long>(r * IconBytes), IconBytes, out[r].begin());
        return out;
    }

    std::optional<testing::TempDir> temp;
    fs::path root, icons;
};

TEST_F(ReplayTest, SaveClearLoadMerge) {
    std::vector<Picture> source = {picture(0)};
    for (int n = 1; n <= 5; ++n) source.push_back(picture(n));
    writeBytes(icons / "SRC.ICO", concat(source));

    ASSERT_EQ(replay("key S\nkey EMPTY\nkey Enter\n"                  // nothing read yet
                     "key L\nkey SRC\nkey Enter\n"                    // 5 icons
                     "key S\nkey COPY\nkey Enter\n"
                     "key C\n"                                        // library gone
                     "key L\nkey COPY\nkey Enter\nkey l\nkey copy\nkey Enter\n"  // merged twice
                     "key S\nkey MERGED\nkey Enter\n"
                     "key q\n"),
              0);

    // Before anything is read the buffer is a blank icon.
    EXPECT_TRUE(readBytes(icons / "EMPTY.ico") == Bytes(IconBytes, ClearPixel));
    std::vector<Picture> copy = records(icons / "COPY.ico");
    ASSERT_EQ(copy.size(), 6u);
    EXPECT_TRUE(std::equal(copy.begin() + 1, copy.end(), source.begin() + 1)) << "loaded back identical";
    std::vector<Picture> merged = records(icons / "MERGED.ico");
    ASSERT_EQ(merged.size(), 11u);
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(merged[1 + i] == source[1 + i % 5]) << "icon " << i + 1;
    EXPECT_EQ(readBytes(root / "tones.log").size(), 0u) << "no beep";
    EXPECT_FALSE(fs::exists(root / workFileName));
    EXPECT_EQ(entries(icons), (std::set<std::string>{"SRC.ICO", "EMPTY.ico", "COPY.ico", "MERGED.ico"}));
}

// A name that cannot be written no longer ends the program: one beep, and
// the library is still there to be saved under a good name.
TEST_F(ReplayTest, FailedSaveKeepsTheLibrary) {
    ASSERT_EQ(replay("key A\nkey A\n"
                     "key S\nkey NODIR\\LIB\nkey Enter\n"
                     "key S\nkey LIB\nkey Enter\n"
                     "key q\n"),
              0);
    EXPECT_EQ(records(icons / "LIB.ico").size(), 3u);
    std::ifstream tones(root / "tones.log");
    std::string line;
    int beeps = 0;
    while (std::getline(tones, line)) beeps += line.find(" 500 200") != std::string::npos;
    EXPECT_EQ(beeps, 1);
}

// In the demo's icon files, as the screenshots are made: each script runs to
// its end without a beep (a name it types is there), and Save's file holds
// whole records.
TEST_F(ReplayTest, DocumentationScripts) {
    for (const auto& e : fs::directory_iterator(fs::path(VEXILO_SOURCE_DIR) / "demo" / "ICONS"))
        fs::copy(e.path(), icons / e.path().filename());
    for (const char* name : {"save", "file-list"}) {
        std::ifstream in(fs::path(VEXILO_SOURCE_DIR) / "docs" / (std::string(name) + ".replay"));
        std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(script.empty()) << name;
        EXPECT_EQ(replay(script), 0) << name;
        EXPECT_GT(fs::file_size(root / (std::string(name) + ".png")), 0u) << name;
        EXPECT_EQ(fs::file_size(root / "tones.log"), 0u) << name << " beeped";
    }
    const auto saved = fs::file_size(icons / "MYLIB.ico");
    EXPECT_GE(saved, static_cast<uintmax_t>(IconBytes));
    EXPECT_EQ(saved % IconBytes, 0u);
}

}  // namespace
}  // namespace vexilo::test
