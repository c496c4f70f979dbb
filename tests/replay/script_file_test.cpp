// vexilo-replay and the script it is given: regular files only, read once,
// and snapshots that stay beneath the directory the replay runs in.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "host/close_signals.h"
#include "host/script_host.h"
#include "shell/program.h"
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

// A snapshot outside the directory, through a link, of another kind than
// PNG or over a file that is there stops the script before the program
// starts, naming the line; nothing is written anywhere.
TEST(ReplayScriptFile, ASnapshotThatWouldLeaveTheDirectoryOrReplaceAFileStopsTheScript) {
    struct Case {
        std::string snap;
        std::string why;
    };
    const std::string beneath = "the directory the replay runs in";
    const Case cases[] = {
        {"/abs.png", "an absolute name; a snapshot stays in " + beneath},
        {"../x.png", "'..' would leave " + beneath},
        {"sub/../../x.png", "'..' would leave " + beneath},
        {"x.txt", "a snapshot is a .png file"},
        {"out/x.png", "a symbolic link is on its way or has its name, and a snapshot follows none"},
        {"work.png", "a symbolic link is on its way or has its name, and a snapshot follows none"},
        {"old.png", "a file has its name, and only --overwrite replaces one"},
        {"none/x.png", "its directory does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.snap);
        TempDir dir, outside;
        makeWorkspace(dir);
        dir.mkdir("sub");
        dir.write("old.png", "old");
        ASSERT_EQ(::symlink(outside.path().c_str(), (dir / "out").c_str()), 0);
        ASSERT_EQ(::symlink("TempSprt.A#$", (dir / "work.png").c_str()), 0);
        RunResult r = runReplay(dir, "key a\n# a comment\nsnap " + c.snap + "\nkey q\n");
        ASSERT_TRUE(r.exited);
        EXPECT_EQ(r.exitCode, 64);
        EXPECT_EQ(r.err, "vexilo-replay: test.replay:3: snapshot " + c.snap + ": " + c.why + "\n");
        EXPECT_EQ(r.out, "");  // the program never started
        EXPECT_FALSE(dir.exists("TempSprt.A#$"));
        EXPECT_EQ(dir.read("old.png"), "old");
        EXPECT_TRUE(outside.list().empty());
    }
}

// Inside the directory a snapshot is written; an existing file is replaced
// only with --overwrite, through the safe write (a new file: its other hard
// link keeps the old bytes).
TEST(ReplayScriptFile, ASnapshotReplacesAFileOnlyWithOverwrite) {
    TempDir dir;
    makeWorkspace(dir);
    dir.mkdir("shots");
    dir.write("shots/old.png", "old");
    ASSERT_EQ(::link((dir / "shots/old.png").c_str(), (dir / "kept.png").c_str()), 0);
    const std::string script = "key a\nsnap shots/a.png\nsnap shots/old.png\nkey q\n";
    RunResult refused = runReplay(dir, script);
    ASSERT_TRUE(refused.exited);
    EXPECT_EQ(refused.exitCode, 64);
    EXPECT_EQ(refused.err, "vexilo-replay: test.replay:3: snapshot shots/old.png: a file has its name, and only "
                           "--overwrite replaces one\n");
    EXPECT_FALSE(dir.exists("shots/a.png"));

    RunResult r = runReplay(dir, script, {"--overwrite"});
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(dir.read("shots/a.png").substr(1, 3), "PNG");
    EXPECT_EQ(dir.read("shots/old.png"), dir.read("shots/a.png"));  // the same screen
    EXPECT_EQ(dir.read("kept.png"), "old");
    EXPECT_EQ(dir.list("shots"), (std::vector<std::string>{"a.png", "old.png"}));
}

// A file that the run itself saved under a snapshot's name after the check
// stays: the snapshot is lost, named with its line and why after the run,
// which ends with 74.
TEST(ReplayScriptFile, ASnapshotNeverReplacesAFileTheProgramWroteMeanwhile) {
    TempDir dir;
    makeWorkspace(dir);
    RunResult r = runReplay(dir, "key a\nkey s\nkey X.PNG\nkey Enter\nsnap ICONS/X.PNG\nkey q\n");
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 74);
    EXPECT_EQ(r.err, "vexilo-replay: test.replay:5: cannot write snapshot ICONS/X.PNG: a file has its name, and only "
                     "--overwrite replaces one\n");
    EXPECT_EQ(dir.read("ICONS/X.PNG").size(), 2u * 900);  // the leading record and the icon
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

// Before a recording runs, --check names every snapshot it will write, with
// its line, whether the workspace then lets it run or not.
TEST(ReplayCheck, ARecordingNamesTheSnapshotsItWillWriteBeforeItRuns) {
    TempDir dir;
    makeWorkspace(dir);
    dir.mkdir("shots");
    std::string manifest;
    {
        ScopedChdir here(dir.path());
        for (const std::string& line : workspaceManifest()) manifest += "# " + line + "\n";
    }
    const int lines = static_cast<int>(std::count(manifest.begin(), manifest.end(), '\n'));
    const std::string listed = "vexilo-replay: test.replay:" + std::to_string(lines + 1) +
                               ": writes snapshot shots/a.png\nvexilo-replay: test.replay:" +
                               std::to_string(lines + 3) + ": writes snapshot last.png\n";
    const std::string script = manifest + "snap shots/a.png\nkey a\nsnap last.png\nkey q\n";

    dir.write("ICONS/NEW.ico", std::string(1800, '\x01'));  // not in the recording
    RunResult refused = runReplay(dir, script, {"--check"});
    ASSERT_TRUE(refused.exited);
    EXPECT_EQ(refused.exitCode, 65);
    EXPECT_EQ(refused.err.substr(0, listed.size()), listed);
    EXPECT_NE(refused.err.find("not in the recording: file ICONS/NEW.ico"), std::string::npos) << refused.err;
    EXPECT_FALSE(dir.exists("last.png"));

    std::filesystem::remove(dir / "ICONS/NEW.ico");
    RunResult r = runReplay(dir, script, {"--check"});
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, listed);
    EXPECT_TRUE(dir.exists("shots/a.png") && dir.exists("last.png"));

    RunResult none = runReplay(dir, manifest + "key q\n", {"--check"});
    EXPECT_EQ(none.exitCode, 0) << none.err;
    EXPECT_EQ(none.err, "vexilo-replay: test.replay: writes no snapshot\n");
}

TEST(ReplayCheck, AScriptWithoutAWorkspaceIsNoRecording) {
    TempDir dir;
    makeWorkspace(dir);
    RunResult r = runReplay(dir, "# just a script\nkey q\n", {"--check"});
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 65);
    EXPECT_EQ(r.err, "vexilo-replay: test.replay: writes no snapshot\n"
                     "vexilo-replay: test.replay: no workspace in its first lines: not a recording\n");
}

// The script is read once, before the run: whatever happens to its file
// while the program runs, the run takes the steps that were checked, to the
// end, as a run of the file as it was.
TEST(ReplayScriptFile, AScriptChangedOnDiskDuringTheRunRunsAsItWasRead) {
    struct Case {
        const char* name;
        std::string now;  // what the file holds once the run has begun
    };
    const Case cases[] = {
        {"rewritten with a bad line", "key a\nfrobnicate\n"},
        {"emptied", ""},
        {"rewritten with other steps", "key a\nkey s\nkey OTHER\nkey Enter\nkey a\nkey a\nkey a\nkey q\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        makeWorkspace(dir);
        dir.write("run.replay", "key a\nkey a\nkey s\nkey TWO\nkey Enter\nkey q\n");
        ScopedChdir here(dir.path());
        ScriptHost host(dir.file("run.replay"));
        // In place: the same file, as an editor that writes over it would.
        {
            std::ofstream out(dir.file("run.replay"), std::ios::binary | std::ios::trunc);
            out << c.now;
        }
        clearCloseRequest();
        CaptureStdout console;
        EXPECT_EQ(runProgram(host), 0);
        EXPECT_EQ(host.stepsLeft(), 0u);
        EXPECT_EQ(dir.read("ICONS/TWO.ico").size(), 3u * 900);
        EXPECT_FALSE(dir.exists("ICONS/OTHER.ico"));
        EXPECT_FALSE(dir.exists("TempSprt.A#$"));  // ended by its Quit
    }
}

}  // namespace
}  // namespace vexilo::testing
