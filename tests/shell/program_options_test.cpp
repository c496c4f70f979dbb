// The programs' own options, run as a user types them: help and version
// exit 0 on standard output and touch nothing; a wrong option is a usage
// error. And the hint a start without VEXILO.CFG gives.
#include <gtest/gtest.h>

#include <string>

#include "shell/run_program.h"

namespace vexilo::testing {
namespace {

TEST(ProgramOptions, HelpAndVersionExitZero) {
    struct Case {
        const char* binary;
        const char* arg;
        int code;
        std::string outStart;  // empty: nothing on standard output
    };
    const Case cases[] = {
        {VEXILO_BIN, "-h", 0, "Usage: vexilo [OPTION]...\n"},
        {VEXILO_BIN, "--help", 0, "Usage: vexilo [OPTION]...\n"},
        {VEXILO_BIN, "--version", 0, "vexilo 1.1\n"},
        {VEXILO_REPLAY_BIN, "-h", 0, "usage: vexilo-replay [--check] [--overwrite] [--tones FILE] SCRIPT\n"},
        {VEXILO_REPLAY_BIN, "--help", 0, "usage: vexilo-replay [--check] [--overwrite] [--tones FILE] SCRIPT\n"},
        {VEXILO_REPLAY_BIN, "--version", 0, "vexilo-replay 1.1\n"},
        {VEXILO_REPLAY_BIN, "--bogus", 64, ""},
    };
    for (const Case& c : cases) {
        TempDir dir;
        RunOptions options;
        options.cwd = dir.path();
        options.args = {c.arg};
        const RunResult r = runBinary(c.binary, options);
        ASSERT_TRUE(r.exited) << c.binary << " " << c.arg;
        EXPECT_EQ(r.exitCode, c.code) << c.binary << " " << c.arg << ": " << r.err;
        if (c.outStart.empty()) {
            EXPECT_EQ(r.out, "") << c.binary << " " << c.arg;
            EXPECT_FALSE(r.err.empty()) << c.binary << " " << c.arg;
        } else {
            EXPECT_EQ(r.out.rfind(c.outStart, 0), 0u) << c.binary << " " << c.arg << ": " << r.out;
            EXPECT_EQ(r.err, "") << c.binary << " " << c.arg;
        }
        EXPECT_TRUE(dir.list().empty()) << c.binary << " " << c.arg << " wrote into its directory";
    }
}

// Started where there is no VEXILO.CFG (cd ~ && vexilo), the windowed
// program says how else to start; its console lines stay as prescribed.
TEST(ProgramOptions, WithoutConfigTheWindowedProgramSaysHowElseToStart) {
    TempDir dir;
    RunOptions options;
    options.cwd = dir.path();
    options.env = {{"SDL_VIDEODRIVER", "offscreen"}, {"SDL_AUDIODRIVER", "dummy"}};
    const RunResult r = runBinary(VEXILO_BIN, options);
    ASSERT_TRUE(r.exited);
    if (r.out.find("Graphics hardware not detected") != std::string::npos) GTEST_SKIP() << "no SDL video here";
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, bannerLines + "  SEE DOCS! File ZUV_EDIR.CFG  \"MUST\" reside in the current directory!\r\n\r\n\r\n");
    EXPECT_EQ(r.err, "vexilo: VEXILO.CFG not found in " + dir.path().string() +
                         ": run 'vexilo --desktop' for your own workspace, or 'vexilo -C DIR'\n");
}

}  // namespace
}  // namespace vexilo::testing
