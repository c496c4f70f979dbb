// Whole runs of vexilo-replay, killed where a power cut or a closed browser
// tab would end them, then started again: a recovery file appears only for
// work that no whole Save wrote; and a work file that shares its data with
// another file (a hard link) never empties that file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "shell/run_program.h"

namespace vexilo {
namespace {

using testing::bannerLines;
using testing::Child;
using testing::RunOptions;
using testing::TempDir;

constexpr const char* WorkFile = "TempSprt.A#$";
constexpr const char* Mark = "TempSprt.SV$";
const std::string blank(900, '\x10');  // a blank icon, and the leading record of a recovery file

void makeWorkspace(const TempDir& ws) {
    ws.mkdir("ICONS");
    ws.write("VEXILO.CFG", "PATH=ICONS\r\n");
}

std::uintmax_t sizeOf(const TempDir& ws, const char* name) {
    std::error_code e;
    auto n = std::filesystem::file_size(ws / name, e);
    return e ? 0 : n;
}

// Runs the script, then holds; once ready() says the state is reached, the
// process is killed. False when it never got there.
bool runUntilKilled(const TempDir& ws, const std::string& script, const std::function<bool()>& ready) {
    ws.write("run.replay", script + "hold 3000000\n");
    RunOptions options;
    options.cwd = ws.path();
    options.args = {"run.replay"};
    Child child(VEXILO_REPLAY_BIN, options);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!ready()) {
        if (!child.running() || std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    child.signal(SIGKILL);
    return child.wait().signal == SIGKILL;
}

testing::RunResult startAndQuit(const TempDir& ws) { return testing::runReplay(ws, "key q\n"); }

TEST(SavedMark, RecoveryOnlyForWorkNoWholeSaveWrote) {
    const std::string save = "key a\nkey a\nkey s\nkey LIB\nkey Enter\n";
    const struct {
        const char* what;
        std::string script;                              // before the kill
        std::function<bool(const TempDir&)> ready;       // the state at which it is killed
        std::function<void(const TempDir&)> meanwhile;   // between the kill and the next start
        std::string recovered;                           // RECOVER1.ico; "": none
    } cases[] = {
        {"saved, then killed", save, [](const TempDir& ws) { return ws.exists(Mark); }, {}, ""},
        {"saved, an icon added, killed", save + "key a\n",
         [](const TempDir& ws) { return sizeOf(ws, WorkFile) == 3 * 901; }, {}, blank + blank + blank + blank},
        {"saved, an icon deleted in place, killed", save + "click 15 15\nkey d\n",
         [](const TempDir& ws) { return ws.exists(WorkFile) && ws.read(WorkFile)[900] == 1; }, {},
         blank + blank},
        {"saved, killed, the work file changed by another program", save,
         [](const TempDir& ws) { return ws.exists(Mark); },
         [](const TempDir& ws) {
             std::string work = ws.read(WorkFile);
             work[0] = '\x04';
             ws.write(WorkFile, work);
         },
         blank + std::string(1, '\x04') + blank.substr(1) + blank},
        {"saved, killed, the work file newer than its mark", save,
         [](const TempDir& ws) { return ws.exists(Mark); },
         [](const TempDir& ws) {
             struct timespec later[2] = {{0, UTIME_OMIT}, {::time(nullptr) + 60, 0}};
             ASSERT_EQ(::utimensat(AT_FDCWD, (ws / WorkFile).c_str(), later, 0), 0);
         },
         blank + blank + blank},
        {"saved, killed, the mark not in its form", save, [](const TempDir& ws) { return ws.exists(Mark); },
         [](const TempDir& ws) { ws.write(Mark, "VEXILO SAVED\n"); }, blank + blank + blank},
        {"saved, killed, the work file gone and the mark left", save,
         [](const TempDir& ws) { return ws.exists(Mark); },
         [](const TempDir& ws) { std::filesystem::remove(ws / WorkFile); }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir ws;
        makeWorkspace(ws);
        ASSERT_TRUE(runUntilKilled(ws, c.script, [&] { return c.ready(ws); }));
        ASSERT_TRUE(ws.exists("ICONS/LIB.ico"));
        if (c.meanwhile) c.meanwhile(ws);
        testing::RunResult next = startAndQuit(ws);
        EXPECT_EQ(next.exitCode, 0) << next.err;
        EXPECT_EQ(next.out, bannerLines);
        if (c.recovered.empty()) {
            EXPECT_EQ(ws.list("ICONS"), std::vector<std::string>{"LIB.ico"});
            EXPECT_EQ(next.err, "");
        } else {
            EXPECT_EQ(ws.list("ICONS"), (std::vector<std::string>{"LIB.ico", "RECOVER1.ico"}));
            EXPECT_TRUE(ws.read("ICONS/RECOVER1.ico") == c.recovered);
        }
        EXPECT_FALSE(ws.exists(WorkFile));
        EXPECT_FALSE(ws.exists(Mark)) << "Quit leaves no mark";
    }
}

// A work file left over as another file's hard link: the start recovers
// what it holds, as for any left-over, and makes a new work file instead of
// emptying that one, so the other name keeps every byte.
TEST(HardLinkedWorkFile, TheOtherFileKeepsItsData) {
    TempDir outside;
    outside.write("ELSEWHERE.ico", std::string(900, '\x10') + std::string(9 * 900, '\x02'));
    TempDir other;  // another workspace whose work file was linked here (cp -al)
    other.write(WorkFile, std::string(900, '\x07') + '\0' + std::string(900, '\x08') + '\1');
    const struct {
        const char* what;
        std::filesystem::path linked;
        std::string recovered;  // its live icons, read as work file records; "": none
    } cases[] = {
        // Pixel bytes where a work file has its deleted flags: no live icon.
        {"an icon file of the workspace", "ICONS/DESKTOP.ico", ""},
        {"a file outside the workspace", outside / "ELSEWHERE.ico", ""},
        {"another workspace's work file", other / WorkFile, blank + std::string(900, '\x07')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir ws;
        makeWorkspace(ws);
        ws.write("ICONS/DESKTOP.ico", std::string(900, '\x10') + std::string(16 * 900, '\x05'));
        const std::filesystem::path target = c.linked.is_absolute() ? c.linked : ws.path() / c.linked;
        const std::string before = testing::readFileBytes(target);
        std::filesystem::create_hard_link(target, ws / WorkFile);
        testing::RunResult run = testing::runReplay(ws, "key a\nkey a\nkey q\n");
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, bannerLines);
        EXPECT_TRUE(testing::readFileBytes(target) == before) << "the linked file changed";
        EXPECT_EQ(std::filesystem::hard_link_count(target), 1u);
        EXPECT_FALSE(ws.exists(WorkFile));
        if (c.recovered.empty()) {
            EXPECT_FALSE(ws.exists("ICONS/RECOVER1.ico"));
        } else {
            EXPECT_TRUE(ws.read("ICONS/RECOVER1.ico") == c.recovered) << "what the left-over held is kept";
        }
    }
}

// A Save of 100 files under a low limit on open descriptors (soft and hard,
// as `ulimit -n` sets them): down to 8 it saves them all; below, the Save
// beeps, says why and changes no file.
TEST(DescriptorLimit, SaveSeriesDownToEightDescriptors) {
    constexpr int Icons = 59 + 99 * 60;  // 100 files
    TempDir ws;
    makeWorkspace(ws);
    ws.write("ICONS/BIG.ico", std::string(900 * (Icons + 1), '\x03'));
    ws.write("save.replay", "key l\nkey BIG\nkey Enter\nkey s\nkey OUT\nkey Enter\nkey q\n");
    for (int limit : {6, 8, 10, 14, 16, 32}) {
        SCOPED_TRACE("ulimit -n " + std::to_string(limit));
        for (const std::string& name : ws.list("ICONS"))
            if (name != "BIG.ico") std::filesystem::remove(ws / "ICONS" / name);
        RunOptions options;
        options.cwd = ws.path();
        // Only the standard descriptors reach the program, as from a shell.
        options.args = {"-c",
                        "for f in /proc/$$/fd/*; do n=${f##*/}; [ \"$n\" -gt 2 ] && eval \"exec $n<&-\" 2>/dev/null; done; "
                        "ulimit -n " + std::to_string(limit) + " && exec \"$0\" save.replay",
                        VEXILO_REPLAY_BIN};
        testing::RunResult run = testing::runBinary("/bin/bash", options);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        const std::vector<std::string> names = ws.list("ICONS");
        if (limit >= 8) {
            EXPECT_EQ(names.size(), 101u);
            EXPECT_EQ(run.err, "");
        } else {
            EXPECT_EQ(names, std::vector<std::string>{"BIG.ico"});
            // The Save's line last; before it, at the lowest limits, the
            // Load's, which could not open its file either.
            const std::string why = ": " + std::string(std::strerror(EMFILE)) + " \u2014 nothing was ";
            const std::size_t last = run.err.rfind("vexilo: Save: ICONS/OU");
            ASSERT_NE(last, std::string::npos) << run.err;
            EXPECT_TRUE(run.err.ends_with(why + "saved\n")) << run.err;
            const std::string before = run.err.substr(0, last);
            EXPECT_TRUE(before.empty() || before == "vexilo: Load: ICONS/BIG.ico" + why + "loaded\n") << run.err;
        }
    }
}

}  // namespace
}  // namespace vexilo
