// vexilo-replay and the script it is given: regular files only, read line
// by line, and snapshots that never land on the work file.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "shell/run_program.h"
#include "shell/workspace_manifest.h"

namespace vexilo::testing {
namespace {

// The smallest workspace: VEXILO.CFG naming an empty ICONS.
void makeWorkspace(const TempDir& dir) {
    dir.mkdir("ICONS");
    dir.write("VEXILO.CFG", "PATH=ICONS\r\n");
}

struct ScriptFileCase {
    const char* name;
    std::string path;    // relative to the workspace, or absolute
    std::string script;  // written to test.replay
    int exitCode;
    std::string errStart;
};

TEST(ReplayScriptFile, WhatCannotBeAScriptIsRefusedBeforeTheProgramStarts) {
    const std::string longLine(4097, 'x');
    const ScriptFileCase cases[] = {
        {"a directory", "ICONS", "", 64, "vexilo-replay: ICONS: is a directory\n"},
        {"an endless device", "/dev/zero", "", 64, "vexilo-replay: /dev/zero: not a regular file\n"},
        {"a FIFO", "pipe", "", 64, "vexilo-replay: pipe: not a regular file\n"},
        {"a line past the bound", "test.replay", "key q\n# " + longLine + "\n", 64,
         "vexilo-replay: test.replay:2: line longer than 4096 bytes\n"},
        {"a snapshot named as the work file", "test.replay", "key a\nsnap ICONS/tempsprt.a#$\n", 64,
         "vexilo-replay: test.replay:2: a snapshot may not be called TempSprt.A#$"},
        {"a step after a stray '+'", "test.replay", "+ key a\n", 64, "vexilo-replay: test.replay:1: "},
        {"a snapshot at a busy poll", "test.replay", "key a\npoll 2 snap a.png\n", 64,
         "vexilo-replay: test.replay:2: 'snap' comes at a waiting point of its own"},
    };
    for (const ScriptFileCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        makeWorkspace(dir);
        dir.write("test.replay", c.script);
        ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
        RunOptions options;
        options.cwd = dir.path();
        options.args = {c.path};
        RunResult r = runBinary(VEXILO_REPLAY_BIN, options, 10000);
        ASSERT_TRUE(r.exited) << "timed out: " << r.timedOut;
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_EQ(r.err.substr(0, c.errStart.size()), c.errStart) << r.err;
        EXPECT_EQ(r.out, "");  // the program never started
        EXPECT_FALSE(dir.exists("TempSprt.A#$"));
    }
}

// A long script is taken line by line as the program goes: a recording of
// many thousand steps runs like a short one.
TEST(ReplayScriptFile, ALongScriptRunsToItsEnd) {
    TempDir dir;
    makeWorkspace(dir);
    std::string script;
    for (int i = 0; i < 20000; ++i) script += "move " + std::to_string(i % 640) + " 400\n";
    script += "key a\nkey s\nkey LONG\nkey Enter\nkey q\n";
    RunResult r = runReplay(dir, script);
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(dir.read("ICONS/LONG.ico").size(), 2u * 900);
}

// A link named like any snapshot that leads to the work file is refused at
// the moment of the snapshot; the work file keeps its records.
TEST(ReplayScriptFile, ASnapshotThroughALinkToTheWorkFileIsLostNotWritten) {
    TempDir dir;
    makeWorkspace(dir);
    ASSERT_EQ(::symlink("TempSprt.A#$", (dir / "shot.png").c_str()), 0);
    RunResult r = runReplay(dir, "key a\nkey a\nsnap shot.png\nkey s\nkey KEPT\nkey Enter\nkey q\n");
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 74);
    EXPECT_EQ(r.err, "vexilo-replay: cannot write snapshot shot.png\n");
    // Save read both icons back from the work file after the snapshot.
    EXPECT_EQ(dir.read("ICONS/KEPT.ico").size(), 3u * 900);
}

// --check runs a recording only in the workspace it names: the same
// VEXILO.CFG, no leftover work file, the same entries of the icon directory.
TEST(ReplayCheck, ARecordingRunsOnlyInTheWorkspaceItBeganIn) {
    struct Case {
        const char* name;
        std::function<void(TempDir&)> change;
        int exitCode;
        std::string errPart;
    };
    const Case cases[] = {
        {"the same workspace", [](TempDir&) {}, 0, ""},
        {"an icon file changed", [](TempDir& d) { d.write("ICONS/A.ico", std::string(1800, '\x02')); }, 65,
         "changed: file ICONS/A.ico 1800 "},
        {"an icon file gone", [](TempDir& d) { std::filesystem::remove(d / "ICONS/A.ico"); }, 65,
         "missing: file ICONS/A.ico"},
        {"a file more", [](TempDir& d) { d.write("ICONS/B.ico", "x"); }, 65, "not in the recording: file ICONS/B.ico 1 "},
        {"a work file left behind", [](TempDir& d) { d.write("TempSprt.A#$", ""); }, 65,
         "not in the recording: file TempSprt.A#$ 0 00000000"},
        {"another icon directory", [](TempDir& d) { d.write("VEXILO.CFG", "PATH=OTHER\r\n"); }, 65,
         "changed: file VEXILO.CFG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        makeWorkspace(dir);
        dir.write("ICONS/A.ico", std::string(1800, '\x10'));
        std::string script;
        {
            ScopedChdir here(dir.path());
            for (const std::string& line : workspaceManifest()) script += "# " + line + "\n";
        }
        ASSERT_NE(script.find("# file ICONS/A.ico 1800 "), std::string::npos) << script;
        c.change(dir);
        RunResult r = runReplay(dir, script + "key q\n", {"--check"});
        ASSERT_TRUE(r.exited);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_NE(r.err.find(c.errPart), std::string::npos) << r.err;
        EXPECT_EQ(r.out.empty(), c.exitCode != 0);  // refused before the program starts
    }
}

TEST(ReplayCheck, AScriptWithoutAWorkspaceIsNoRecording) {
    TempDir dir;
    makeWorkspace(dir);
    RunResult r = runReplay(dir, "# just a script\nkey q\n", {"--check"});
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 65);
    EXPECT_EQ(r.err, "vexilo-replay: test.replay: no workspace in its first lines: not a recording\n");
}

}  // namespace
}  // namespace vexilo::testing
