#include "host/script_host.h"

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <fstream>
#include <iterator>
#include <sstream>

#include "dos/host_storage.h"
#include "host/close_signals.h"
#include "host/snapshot_target.h"
#include "support/taken_input.h"
#include "support/temp_dir.h"

namespace vexilo {
namespace {

using testing::ScopedChdir;
using testing::TempDir;
using testing::drainKeys;
using testing::taken;

// The picture is filled once and keeps version 1, so every wait in a test is given the same frame.
struct Screen {
    Screen() {
        // Each component stays within the 6-bit range 0 to 63: entry 0 is {0, 63, 0} and entry 15
        // is {60, 3, 15}.
        for (int i = 0; i < 16; ++i) palette[i] = {uint8_t(i * 4), uint8_t(63 - i * 4), uint8_t(i)};
        // Blocks of 40x30 pixels step through the palette along both axes; the modulo keeps the
        // index below 16, so pixel (600, 30) gives 15 + 1 = 16 and wraps to 0.
        for (int y = 0; y < ScreenHeight; ++y)
            for (int x = 0; x < ScreenWidth; ++x) pixels[y * ScreenWidth + x] = uint8_t((x / 40 + y / 30) % 16);
    }
    Frame frame() const { return {pixels, palette, false, 1}; }
    uint8_t pixels[ScreenWidth * ScreenHeight];
    Rgb6 palette[16];
};

// A file that cannot be opened reads as an empty string, so a caller has to check the size before
// it takes two equal results as proof.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}


class ScriptHostTest : public ::testing::Test {
protected:
    // Cleared on both sides because a request left pending would make the next host throw
    // HostClosed at a call that should succeed.
    void SetUp() override { clearCloseRequest(); }
    void TearDown() override { clearCloseRequest(); }
    Screen screen;
};

// Each bad line's text is the language's (script_language_test); the host
// refuses the script at once, whatever comes before the bad line and even
// after a close that the run would stop at.
TEST_F(ScriptHostTest, BadLinesAreReportedWithTheirLineNumberBeforeAnythingRuns) {
    struct Case {
        const char* script;
        int line;
    };
    const Case cases[] = {
        {"jump 1 2", 1},
        {"# comment\n\nkey a\nfrobnicate", 4},
        {"key a\nclose\nmove 1 2\nhold", 4},
        {"mouse absent\nclick 1 2\n+ snap x.png", 3},
    };
    for (const Case& c : cases) {
        try {
            ScriptHost host(ScriptHost::Text{c.script});
            ADD_FAILURE() << "accepted: " << c.script;
        } catch (const ScriptError& e) {
            EXPECT_EQ(e.line, c.line) << c.script;
            EXPECT_FALSE(e.message.empty());
        }
    }
    TempDir dir;
    std::ofstream(dir.file("bad.replay")) << "key a\n\nclose\nsnap " << dir.file("TempSprt.A#$") << "\n";
    try {
        ScriptHost host(dir.file("bad.replay"), {.rules = {"TempSprt.A#$"}});
        ADD_FAILURE() << "accepted";
    } catch (const ScriptError& e) {
        EXPECT_EQ(e.line, 4);
    }
}

TEST_F(ScriptHostTest, WellFormedLinesParse) {
    const char* script =
        "  # a comment\n"
        "mouse absent\n"
        "\n"
        "key hello world\n"
        "key Enter\r\n"
        "key code 0 72\n"
        "key code 65\n"
        "key #\n"
        "key \xC3\xA9\n"
        "move 0 0\n"
        "move 639 479\n"
        "\tpress left  \n"
        "release middle\n"
        "click 10 20\n"
        "click 10 20 right\n"
        "hold 0\n"
        "hold 500\n"
        "snap out dir/shot.png\n"
        "idle 3\n"
        "clock 12345\n"
        "poll 4 move 1 1\n"
        "+ key code 0 59\n"
        "+\tpress right\n"
        "close\n";
    TempDir dir;
    dir.mkdir("out dir");  // the snapshot's place is checked with the script
    ScopedChdir here(dir.path());
    ScriptHost host(ScriptHost::Text{script});
    EXPECT_FALSE(host.pointerAvailable());
    EXPECT_EQ(host.stepsLeft(), 21u);
}

// Script lines count from 1, so 0 says that no line is to blame.
TEST_F(ScriptHostTest, MissingFileIsAnErrorOfLineZero) {
    TempDir dir;
    try {
        ScriptHost host(dir.file("none.txt"));
        ADD_FAILURE();
    } catch (const ScriptError& e) {
        EXPECT_EQ(e.line, 0);
    }
}

TEST_F(ScriptHostTest, OneStepPerWaitAndTheEndIsACloseRequest) {
    ScriptHost host(ScriptHost::Text{
        "key ab c\nkey Esc\nkey F1\nkey Del\nkey code 0 59\nkey code 7\nkey \xC3\xA9\nmove 5 6\n"});
    EXPECT_TRUE(host.pointerAvailable());
    const std::string expected[] = {"ab c", "\x1B", std::string("\0;", 2), std::string("\0S", 2),
                                    std::string("\0;", 2), "\x07", "\x82"};
    uint64_t serial = host.input().serial();
    for (const std::string& keys : expected) {
        host.pump();  // pumping applies nothing
        EXPECT_TRUE(taken(host).keys().empty());
        host.wait(screen.frame(), 10);
        EXPECT_EQ(drainKeys(host), keys);
        EXPECT_GT(host.input().serial(), serial);
        serial = host.input().serial();
    }
    host.wait(screen.frame(), 10);
    EXPECT_EQ(taken(host).position().x, 5);
    EXPECT_EQ(taken(host).position().y, 6);
    EXPECT_THROW(host.wait(screen.frame(), 10), HostClosed);
    EXPECT_THROW(host.pump(), HostClosed);  // closed stays closed
    EXPECT_EQ(host.nowMs(), 0u);             // waits take no time
}

// The keyboard buffer holds 255 codes; a longer text goes in as the program
// reads, at the following waiting points, before any later step, and whole.
TEST_F(ScriptHostTest, TextLongerThanTheKeyboardBufferArrivesWhole) {
    std::string text;
    for (int i = 0; i < 600; ++i) text.push_back(static_cast<char>('a' + i % 26));
    ScriptHost host(ScriptHost::Text{"key " + text + "\nkey F1\nkey z"});
    std::string typed;
    int waits = 0;
    try {
        while (waits < 100) {
            host.wait(screen.frame(), 10);
            ++waits;
            typed += drainKeys(host);
        }
    } catch (const HostClosed&) {
    }
    EXPECT_EQ(typed, text + std::string("\0;", 2) + "z");
    EXPECT_EQ(waits, 5);  // 255 + 255 + 90 codes, then F1, then z

    // A program that reads no keys loses the rest, as with a full keyboard
    // buffer, and the script goes on.
    ScriptHost deaf(ScriptHost::Text{"key " + text + "\nmove 7 8"});
    deaf.wait(screen.frame(), 10);
    deaf.wait(screen.frame(), 10);
    EXPECT_EQ(taken(deaf).position().x, 7);
    EXPECT_EQ(drainKeys(deaf), text.substr(0, 255));
    EXPECT_THROW(deaf.wait(screen.frame(), 10), HostClosed);
}

TEST_F(ScriptHostTest, ClickIsReleasedAtTheNextWaitingPointOnItsOwn) {
    ScriptHost host(ScriptHost::Text{"click 100 200 right\nclick 1 2\npress middle\nrelease middle\nclose"});
    host.wait(screen.frame(), 10);
    EXPECT_EQ(taken(host).buttons(), 2);
    EXPECT_EQ(taken(host).position().x, 100);
    EXPECT_EQ(taken(host).position().y, 200);
    uint64_t serial = host.input().serial();
    host.wait(screen.frame(), 10);
    EXPECT_EQ(taken(host).buttons(), 0);  // released, and the next click not yet applied
    EXPECT_EQ(taken(host).position().x, 100);
    EXPECT_GT(host.input().serial(), serial);
    host.wait(screen.frame(), 10);
    EXPECT_EQ(taken(host).buttons(), 1);
    host.wait(screen.frame(), 10);
    EXPECT_EQ(taken(host).buttons(), 0);
    host.wait(screen.frame(), 10);
    EXPECT_EQ(taken(host).buttons(), 4);
    host.wait(screen.frame(), 10);  // press/release are not auto-released
    EXPECT_EQ(taken(host).buttons(), 0);
    EXPECT_THROW(host.wait(screen.frame(), 10), HostClosed);
}

TEST_F(ScriptHostTest, HoldAdvancesOneMillisecondPerWaitAndDelayAdvancesTime) {
    ScriptHost host(ScriptHost::Text{"press left\nhold 3\nrelease left\nhold 0\nkey x"});
    host.wait(screen.frame(), 10);
    EXPECT_EQ(taken(host).buttons(), 1);
    for (uint64_t ms = 1; ms <= 3; ++ms) {
        host.wait(screen.frame(), 10);
        EXPECT_EQ(host.nowMs(), ms);
        EXPECT_EQ(taken(host).buttons(), 1);
    }
    host.wait(screen.frame(), 10);
    EXPECT_EQ(taken(host).buttons(), 0);
    host.delay(screen.frame(), 250);
    EXPECT_EQ(host.nowMs(), 253u);
    host.wait(screen.frame(), 10);  // hold 0: one waiting point, no time
    EXPECT_EQ(host.nowMs(), 253u);
    EXPECT_TRUE(taken(host).keys().empty());
    host.wait(screen.frame(), 10);
    EXPECT_EQ(drainKeys(host), "x");
}

TEST_F(ScriptHostTest, DelayDuringAHoldCountsTowardsIt) {
    ScriptHost host(ScriptHost::Text{"hold 100\nkey y"});
    host.wait(screen.frame(), 10);
    EXPECT_EQ(host.nowMs(), 1u);
    host.delay(screen.frame(), 98);
    host.wait(screen.frame(), 10);
    EXPECT_EQ(host.nowMs(), 100u);
    host.wait(screen.frame(), 10);
    EXPECT_EQ(drainKeys(host), "y");
}

// The steps a recording needs: input at a busy poll or at the end of a
// Delay, several inputs at one point, waiting points with nothing, a clock.
TEST_F(ScriptHostTest, StepsComeAtTheBusyPollsAndWaitingPointsTheyName) {
    ScriptHost host(ScriptHost::Text{
        "key a\npoll 2 move 5 6\n+ press left\n+ clock 40\nidle 2\nclock 900\npoll 1 key b\nkey c\n"});
    host.wait(screen.frame(), 10);
    EXPECT_EQ(drainKeys(host), "a");
    host.pump();
    EXPECT_EQ(taken(host).buttons(), 0);
    uint64_t serial = host.input().serial();
    host.pump();  // the second busy poll after the waiting point
    EXPECT_EQ(taken(host).position().x, 5);
    EXPECT_EQ(taken(host).position().y, 6);
    EXPECT_EQ(taken(host).buttons(), 1);
    EXPECT_EQ(host.nowMs(), 40u);
    EXPECT_GT(host.input().serial(), serial);
    serial = host.input().serial();
    for (int i = 0; i < 2; ++i) host.wait(screen.frame(), 10);  // idle 2
    EXPECT_EQ(host.nowMs(), 40u);
    host.wait(screen.frame(), 10);
    EXPECT_EQ(host.nowMs(), 900u);
    EXPECT_EQ(host.input().serial(), serial);  // a clock is no input
    host.delay(screen.frame(), 200);  // the first busy poll after that waiting point
    EXPECT_EQ(drainKeys(host), "b");
    EXPECT_EQ(host.nowMs(), 1100u);
    host.wait(screen.frame(), 10);
    EXPECT_EQ(drainKeys(host), "c");
    EXPECT_EQ(host.strayLine(), 0);
    EXPECT_THROW(host.wait(screen.frame(), 10), HostClosed);
}

// A step for a busy poll that never comes: the run has gone another way,
// and it ends there instead of taking the step somewhere else.
TEST_F(ScriptHostTest, AStepForABusyPollThatNeverComesEndsTheRun) {
    ScriptHost host(ScriptHost::Text{"key a\n\npoll 3 key b\nkey c"});
    host.wait(screen.frame(), 10);
    host.pump();
    host.pump();
    EXPECT_THROW(host.wait(screen.frame(), 10), HostClosed);
    EXPECT_EQ(host.strayLine(), 3);
    EXPECT_EQ(drainKeys(host), "a");
}

TEST_F(ScriptHostTest, TonesAreLoggedWithStartAndDuration) {
    TempDir dir;
    // No call here is a wait, so the empty script does not end the run.
    ScriptHost host(ScriptHost::Text{""});
    host.delay(screen.frame(), 5);
    host.tone(500);
    host.delay(screen.frame(), 200);
    host.silence();
    host.delay(screen.frame(), 400);
    host.silence();  // nothing sounding: no entry
    host.tone(800);
    host.delay(screen.frame(), 10);
    host.tone(900);  // replaces the sounding tone
    host.delay(screen.frame(), 7);
    // The clock runs 5, 205, 605, 615, 622. Starting 900 at 615 closes the 800 entry at 10 ms, and
    // the last tone is still sounding when the list is read.
    const std::vector<ToneEntry> expected = {{5, 500, 200}, {605, 800, 10}, {615, 900, 7}};
    EXPECT_EQ(host.tones(), expected);  // the last one lasts up to now
    ASSERT_TRUE(host.writeToneLog(dir.file("tones.txt")));
    EXPECT_EQ(readFile(dir.file("tones.txt")), "5 500 200\n605 800 10\n615 900 7\n");
    // /dev/full opens normally and fails only when data is written, so success has to be judged
    // after the output is flushed. The next path runs through a regular file and cannot even be
    // opened.
    EXPECT_FALSE(host.writeToneLog("/dev/full"));
    EXPECT_FALSE(host.writeToneLog(dir.file("tones.txt/under-a-file")));
}

TEST_F(ScriptHostTest, SameScriptGivesIdenticalSnapshots) {
    TempDir dir;
    ScopedChdir here(dir.path());
    std::string shots[2];
    for (int run = 0; run < 2; ++run) {
        std::string name = "shot" + std::to_string(run) + ".png";
        ScriptHost host(ScriptHost::Text{"move 3 3\nsnap " + name});
        host.wait(screen.frame(), 10);
        host.wait(screen.frame(), 10);
        EXPECT_TRUE(host.failedSnapshots().empty());
        shots[run] = readFile(name);
    }
    ASSERT_GT(shots[0].size(), 8u);
    EXPECT_EQ(shots[0].substr(1, 3), "PNG");
    EXPECT_EQ(shots[0], shots[1]);
}

bool isPng(const std::string& bytes) { return bytes.size() > 8 && bytes.substr(1, 3) == "PNG"; }

// Names refused with their line before anything runs, by the kernel's
// resolution and by the walk alike; nothing is written, inside or out.
TEST_F(ScriptHostTest, ASnapshotLeadsNowhereOutsideTheReplayDirectory) {
    struct Case {
        const char* name;
        std::function<void(const TempDir& here, const TempDir& outside)> make;
        const char* snap;
        int code;
    };
    const auto link = [](const std::string& to, const std::filesystem::path& at) {
        ASSERT_EQ(::symlink(to.c_str(), at.c_str()), 0) << at;
    };
    const Case cases[] = {
        {"a link in the directory pointing out", [&](auto& d, auto& o) { link(o.path(), d / "out"); }, "out/x.png",
         ELOOP},
        {"a link deeper down pointing out",
         [&](auto& d, auto& o) {
             d.mkdir("shots");
             link(o.path(), d / "shots/out");
         },
         "shots/out/x.png", ELOOP},
        {"a link in the file's place pointing out", [&](auto& d, auto& o) { link(o.file("x.png"), d / "x.png"); },
         "x.png", ELOOP},
        {"a link in the file's place leading nowhere", [&](auto& d, auto&) { link("none.png", d / "x.png"); }, "x.png",
         ELOOP},
        // Even one that stays inside: only the walk could tell, and it follows none.
        {"a link to a directory inside", [&](auto& d, auto&) { d.mkdir("shots"); link("shots", d / "in"); }, "in/a.png",
         ELOOP},
        {"an existing file", [](auto& d, auto&) { d.write("old.png", "old"); }, "old.png", EEXIST},
        {"a directory of that name", [](auto& d, auto&) { d.mkdir("d.png"); }, "d.png", EISDIR},
        {"a FIFO of that name", [](auto& d, auto&) { ASSERT_EQ(::mkfifo((d / "f.png").c_str(), 0600), 0); }, "f.png",
         EINVAL},
        {"a missing directory", [](auto&, auto&) {}, "none/a.png", ENOENT},
        {"a file on the way", [](auto& d, auto&) { d.write("plain", "x"); }, "plain/a.png", ENOTDIR},
    };
    for (bool walk : {false, true}) {
        useSnapshotWalkOnly(walk);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (walk ? ", by the walk" : ", by the kernel"));
            TempDir dir, outside;
            c.make(dir, outside);
            const std::vector<std::string> before = dir.list();
            ScopedChdir here(dir.path());
            try {
                ScriptHost host(ScriptHost::Text{std::string("key a\nsnap ") + c.snap + "\nkey b\n"});
                ADD_FAILURE() << "accepted";
            } catch (const ScriptError& e) {
                EXPECT_EQ(e.line, 2);
                EXPECT_EQ(e.message, std::string("snapshot ") + c.snap + ": " + snapshotProblem(c.code));
            }
            EXPECT_EQ(dir.list(), before);
            EXPECT_TRUE(outside.list().empty());
            if (dir.exists("old.png")) {
                EXPECT_EQ(dir.read("old.png"), "old");
            }
        }
    }
    useSnapshotWalkOnly(false);
    // The root refuses by itself what the language refuses first.
    TempDir dir;
    dir.mkdir("a");
    ScopedChdir here(dir.path());
    SnapshotRoot root;
    for (bool walk : {false, true}) {
        useSnapshotWalkOnly(walk);
        for (const char* name : {"../x.png", "a/../../x.png", "/tmp/x.png"}) {
            SnapshotTarget target;
            EXPECT_EQ(root.find(name, target), EXDEV) << name;
        }
    }
    useSnapshotWalkOnly(false);
}

// Names beneath the directory are written, by either road, through the safe
// write: a file replaced with the option is a new file, and its other hard
// link keeps the old bytes; without it only the run's own snapshots are
// replaced. The directory is the one the host was made in.
TEST_F(ScriptHostTest, SnapshotsBeneathTheDirectoryAreWritten) {
    for (bool walk : {false, true}) {
        SCOPED_TRACE(walk ? "by the walk" : "by the kernel");
        useSnapshotWalkOnly(walk);
        TempDir dir;
        dir.mkdir("shots/deep");
        dir.write("old.png", "old");
        ASSERT_EQ(::link(dir.file("old.png").c_str(), dir.file("old-link.png").c_str()), 0);
        const char* script = "snap shots/a.png\nsnap ./b.png\nsnap shots//deep/c.PNG\nsnap b.png\nsnap old.png";
        std::optional<ScriptHost> host;
        {
            ScopedChdir here(dir.path());
            host.emplace(ScriptHost::Text{script}, ScriptHost::Options{.overwriteSnapshots = true});
        }
        EXPECT_EQ(host->snapSteps(), (std::vector<ScriptHost::Snapshot>{
                                         {1, "shots/a.png", ""},
                                         {2, "./b.png", ""},
                                         {3, "shots//deep/c.PNG", ""},
                                         {4, "b.png", ""},
                                         {5, "old.png", ""},
                                     }));
        for (int i = 0; i < 5; ++i) host->wait(screen.frame(), 10);
        EXPECT_TRUE(host->failedSnapshots().empty());
        for (const char* name : {"shots/a.png", "b.png", "shots/deep/c.PNG", "old.png"})
            EXPECT_TRUE(isPng(dir.read(name))) << name;
        EXPECT_EQ(dir.read("old-link.png"), "old");
        EXPECT_EQ(dir.list(), (std::vector<std::string>{"b.png", "old-link.png", "old.png", "shots"}));
        EXPECT_EQ(dir.list("shots"), (std::vector<std::string>{"a.png", "deep"}));

        // Without the option: the second snapshot of a name replaces the
        // first, under another spelling too.
        TempDir own;
        ScopedChdir here(own.path());
        ScriptHost again(ScriptHost::Text{"snap b.png\nclick 5 5\nsnap ./b.png\nsnap b.png"});
        for (int i = 0; i < 5; ++i) again.wait(screen.frame(), 10);
        EXPECT_TRUE(again.failedSnapshots().empty());
        EXPECT_TRUE(isPng(own.read("b.png")));
        EXPECT_EQ(own.list(), std::vector<std::string>{"b.png"});
    }
    useSnapshotWalkOnly(false);
}

// What changes between the check and the step is looked at again: the
// snapshot is lost, named with its line and why, and writes nothing
// anywhere else; a file that came meanwhile keeps its bytes.
TEST_F(ScriptHostTest, ASnapshotThatCannotBeWrittenAtItsStepIsRecorded) {
    struct Case {
        const char* name;
        const char* snap;
        std::function<void(const TempDir& here, const TempDir& outside)> change;
        int code;
    };
    static StorageCalls fullDisk = realStorageCalls();
    fullDisk.write = [](int, const void*, std::size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    };
    const Case cases[] = {
        {"its directory became a link leading out", "out/shot.png",
         [](auto& d, auto& o) {
             std::filesystem::remove(d / "out");
             ASSERT_EQ(::symlink(o.path().c_str(), (d / "out").c_str()), 0);
         },
         ELOOP},
        {"its directory became a file", "out/shot.png",
         [](auto& d, auto&) {
             std::filesystem::remove(d / "out");
             d.write("out", "x");
         },
         ENOTDIR},
        {"its directory is gone", "out/shot.png", [](auto& d, auto&) { std::filesystem::remove(d / "out"); }, ENOENT},
        {"a file took its name", "out/shot.png", [](auto& d, auto&) { d.write("out/shot.png", "mine"); }, EEXIST},
        {"the disk is full", "out/shot.png", [](auto&, auto&) { useStorageCalls(&fullDisk); }, ENOSPC},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir, outside;
        dir.mkdir("out");
        ScopedChdir here(dir.path());
        ScriptHost host(ScriptHost::Text{std::string("move 1 1\nsnap ") + c.snap});
        c.change(dir, outside);
        host.wait(screen.frame(), 10);
        host.wait(screen.frame(), 10);
        useStorageCalls(nullptr);
        EXPECT_EQ(host.failedSnapshots(), (std::vector<ScriptHost::Snapshot>{{2, c.snap, snapshotProblem(c.code)}}));
        EXPECT_TRUE(outside.list().empty());
        if (c.code == EEXIST) {
            EXPECT_EQ(dir.read("out/shot.png"), "mine");
        }
        if (c.code == ENOSPC) {
            EXPECT_TRUE(dir.list("out").empty());  // no temporary file left either
        }
    }
}

// A directory on a disk that is really full: the snapshot is lost and the
// disk holds what it held.
TEST_F(ScriptHostTest, ASnapshotOnAFullDiskIsRecordedAndLeavesNothing) {
    TempDir dir;
    dir.mkdir("full");
    if (::mount("tmpfs", dir.file("full").c_str(), "tmpfs", 0, "size=16k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    struct Unmount {
        std::string at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{dir.file("full")};
    {
        std::ofstream filler(dir.file("full/filler"), std::ios::binary);
        const std::string block(1024, 'f');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) filler.flush();
    }
    ScopedChdir here(dir.path());
    ScriptHost host(ScriptHost::Text{"snap full/shot.png\nsnap fine.png"});
    host.wait(screen.frame(), 10);
    host.wait(screen.frame(), 10);
    EXPECT_EQ(host.failedSnapshots(),
              (std::vector<ScriptHost::Snapshot>{{1, "full/shot.png", snapshotProblem(ENOSPC)}}));
    EXPECT_EQ(dir.list("full"), std::vector<std::string>{"filler"});
    EXPECT_TRUE(isPng(dir.read("fine.png")));
}

TEST_F(ScriptHostTest, CloseStepAndCloseSignalRaiseHostClosed) {
    ScriptHost host(ScriptHost::Text{"key a\nclose\nkey b"});
    host.wait(screen.frame(), 10);
    EXPECT_THROW(host.wait(screen.frame(), 10), HostClosed);
    EXPECT_THROW(host.wait(screen.frame(), 10), HostClosed);

    ScriptHost other(ScriptHost::Text{"key a"});
    // Must come before the raise, since the default action of SIGTERM would end the test process.
    // The handler has run by the time raise returns, so the flag can be checked at once.
    installCloseSignalHandlers();
    std::raise(SIGTERM);
    EXPECT_TRUE(closeRequested());
    EXPECT_THROW(other.pump(), HostClosed);
    // Without this the check after SIGINT would pass on the request left by SIGTERM.
    clearCloseRequest();
    std::raise(SIGINT);
    EXPECT_TRUE(closeRequested());
    EXPECT_THROW(other.delay(screen.frame(), 1), HostClosed);
}

TEST_F(ScriptHostTest, WarpAndDisplayFlag) {
    ScriptHost host(ScriptHost::Text{""});
    host.warpPointer(35, 65);
    EXPECT_EQ(taken(host).position().x, 35);
    EXPECT_EQ(taken(host).position().y, 65);
    EXPECT_FALSE(host.displayOpen());
    host.openDisplay();
    EXPECT_TRUE(host.displayOpen());
    host.closeDisplay();
    EXPECT_FALSE(host.displayOpen());
}

}  // namespace
}  // namespace vexilo
