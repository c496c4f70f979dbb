// The editor inside the whole program, run as vexilo-replay processes.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Each replay is a separate process started inside its own workspace, so nothing carries over
// between runs except what is on disk there.
class EditorReplay : public ::testing::Test {
protected:
    void SetUp() override {
        temp_.emplace("editor-replay");
        root_ = temp_->path();
    }
    void TearDown() override { temp_.reset(); }

    // A fresh workspace (configuration and icon directory) named name.
    fs::path workspace(const std::string& name) {
        const fs::path dir = root_ / name;
        fs::create_directories(dir / "ICONS");
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a replay starts.
        std::ofstream(dir / "VEXILO.CFG", std::ios::binary) << "PATH=ICONS\r\n";
        return dir;
    }

    // Runs the script in dir; the exit code.
    static int replay(const fs::path& dir, const fs::path& script) {
        // The cd affects only the child shell. A relative script path would be resolved after it,
        // and a single quote in either path would break the quoting.
        const std::string command = "cd '" + dir.string() + "' && '" VEXILO_REPLAY_BIN "' '" + script.string() +
                                    "' > /dev/null 2>&1";
        const int status = std::system(command.c_str());
        // A shell that could not be started or was ended by a signal gives -1, which no exit code
        // (0 to 255) can equal.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    static fs::path writeScript(const fs::path& dir, const std::string& text) {
        const fs::path path = dir / "script.replay";
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    static std::string contentOf(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        // A file that cannot be opened reads as an empty string, not as an error.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::optional<vexilo::testing::TempDir> temp_;
    fs::path root_;
};

TEST_F(EditorReplay, RandomDotsAreTheSameAtEveryProgramStart) {
    // Dots from both buttons, then the snapshot of the editor.
    std::string dots = "key a\nkey e\n";
    // Even i clicks left and odd i right, three dots from each button.
    for (int i = 0; i < 6; ++i) dots += i % 2 ? "click 405 131 right\n" : "click 405 131\n";
    const std::string tail = "snap editor.png\nclick 405 81\nkey q\n";

    std::string snaps[2];
    for (int run = 0; run < 2; ++run) {
        const fs::path dir = workspace("run" + std::to_string(run));
        ASSERT_EQ(replay(dir, writeScript(dir, dots + tail)), 0);
        snaps[run] = contentOf(dir / "editor.png");
        // Two missing snapshots would both read as empty and compare equal below.
        ASSERT_FALSE(snaps[run].empty());
    }
    EXPECT_EQ(snaps[0], snaps[1]);

    // The control run: without it, clicks that drew nothing would also give equal snapshots.
    const fs::path plain = workspace("plain");
    ASSERT_EQ(replay(plain, writeScript(plain, "key a\nkey e\n" + tail)), 0);
    EXPECT_NE(contentOf(plain / "editor.png"), snaps[0]) << "the dots were drawn";
}

TEST_F(EditorReplay, DocumentationScriptPaintsAndSaves) {
    const fs::path dir = workspace("docs");
    ASSERT_EQ(replay(dir, fs::path(VEXILO_SOURCE_DIR) / "docs" / "editor.replay"), 0);
    // If the snapshot is missing, file_size throws, which also fails the test.
    EXPECT_GT(fs::file_size(dir / "editor.png"), 0u);
    EXPECT_FALSE(fs::exists(dir / "TempSprt.A#$")) << "quit erased the work file";
}

}  // namespace
