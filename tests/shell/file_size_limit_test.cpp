// Under a file-size limit (ulimit -f) a write beyond it fails with EFBIG
// instead of killing the process: the program ends with its runtime error
// report, the work file kept, and the next start's recovery under the same
// limit fails the same way and keeps it again. The tools are not killed
// either.
#include <gtest/gtest.h>

#include <string>

#include "shell/run_program.h"

namespace vexilo::testing {
namespace {

const std::string WorkFile = "TempSprt.A#$";

// binary with args in dir, under a limit of `kilobytes` (ulimit -f).
RunResult runLimited(const TempDir& dir, int kilobytes, const std::string& command) {
    RunOptions options;
    options.cwd = dir.path();
    options.args = {"-c", "ulimit -f " + std::to_string(kilobytes) + " && exec " + command};
    options.env = {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"SDL_VIDEODRIVER", std::nullopt}};
    return runBinary("/bin/bash", options);
}

TEST(FileSizeLimit, AWorkFileWriteBeyondItIsRuntimeError27AndTheWorkFileIsKept) {
    TempDir dir;
    dir.mkdir("ICONS");
    dir.write("VEXILO.CFG", "PATH=ICONS\r\n");
    dir.write("add.replay", "key AAAAAAAAAA\nkey q\n");
    const std::string replay = std::string(VEXILO_REPLAY_BIN) + " add.replay";

    // 4 KB: four icons and part of the fifth reach the work file.
    RunResult r = runLimited(dir, 4, replay);
    ASSERT_TRUE(r.exited) << "ended by signal " << r.signal;
    EXPECT_EQ(r.exitCode, 27);
    EXPECT_EQ(r.out, bannerLines + "Runtime error 27 at write of TempSprt.A#$: File too large\r\n");
    ASSERT_TRUE(dir.exists(WorkFile));
    const std::string kept = dir.read(WorkFile);
    EXPECT_EQ(kept.size(), 4096u);

    // The next start recovers the work file first: its four icons do not
    // fit either, so it stops the same way and keeps the work file.
    r = runLimited(dir, 4, replay);
    ASSERT_TRUE(r.exited) << "ended by signal " << r.signal;
    EXPECT_EQ(r.exitCode, 27);
    EXPECT_EQ(r.out, bannerLines + "Runtime error 27 at write of ICONS/RECOVER1.ico: File too large\r\n");
    EXPECT_EQ(dir.read(WorkFile), kept);
    EXPECT_TRUE(dir.list("ICONS").empty());

    // Without the limit it is recovered.
    r = runLimited(dir, 1 << 20, replay);
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(dir.read("ICONS/RECOVER1.ico").size(), 5u * 900);
}

// Each program ignores the signal: a write it cannot make is an error of
// its own, never the end of the process by SIGXFSZ.
TEST(FileSizeLimit, NoProgramIsKilledByIt) {
    TempDir dir;
    dir.mkdir("ICONS");
    dir.write("VEXILO.CFG", "PATH=ICONS\r\n");
    // Files of more than the 1 KB limit to write (the console's own lines
    // fit): a screen's snapshot, a recording's list of 40 icon files, a sheet.
    for (int i = 0; i < 40; ++i) dir.write("ICONS/F" + std::to_string(100 + i) + ".ico", "");
    std::string icons(900, '\x10');
    for (int i = 0; i < 60; ++i) icons += std::string(900, static_cast<char>(i % 16));
    dir.write("ICONS/MANY.ico", icons);
    dir.write("snap.replay", "snap big.png\nkey q\n");
    struct Case {
        const char* label;
        std::string command;
    };
    const Case cases[] = {
        {"vexilo-replay", std::string(VEXILO_REPLAY_BIN) + " snap.replay"},
        // No display: the recording's first lines are all it writes.
        {"vexilo", std::string(VEXILO_BIN) + " --record session.rec"},
        {"vexilo-ico", std::string(VEXILO_ICO_BIN) + " to-png ICONS/MANY.ico sheet.png"},
    };
    for (const Case& c : cases) {
        const RunResult r = runLimited(dir, 1, c.command);
        EXPECT_TRUE(r.exited) << c.label << " ended by signal " << r.signal;
        EXPECT_NE(r.exitCode, 0) << c.label << ": " << r.err;
        EXPECT_FALSE(r.err.empty()) << c.label << " did not say what it could not write";
    }
}

}  // namespace
}  // namespace vexilo::testing
