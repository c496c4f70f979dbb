// File faults through the whole program: a full disk under the work file and
// under an icon file, an icon directory that goes away while the program
// runs. The work file's faults end the program with its report; an icon
// file's cost a beep, and nothing saved before is lost.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host/close_signals.h"
#include "host/script_host.h"
#include "shell/program.h"
#include "shell/run_program.h"
#include "ui/graph/graph.h"

namespace vexilo {
namespace {

namespace fs = std::filesystem;
using testing::bannerLines;
using testing::CaptureStdout;
using testing::ScopedChdir;
using testing::TempDir;

constexpr const char* WorkFile = "TempSprt.A#$";
constexpr unsigned BeepHz = 500;

// A small tmpfs of its own, so that a full disk is real and harms nothing
// else; unmounted at the end. Mounting needs privileges that a CI container
// may not have: then the test is skipped.
class SmallDisk {
public:
    explicit SmallDisk(const char* size) {
        mounted_ = ::mount("tmpfs", dir_.path().c_str(), "tmpfs", 0, (std::string("size=") + size).c_str()) == 0;
        error_ = errno;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(dir_.path().c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    std::string why() const { return std::strerror(error_); }
    const TempDir& dir() const { return dir_; }

    // Fills what is left of the disk.
    void fill() const {
        std::ofstream out(dir_ / "filler", std::ios::binary);
        std::string block(4096, 'f');
        while (out.write(block.data(), static_cast<std::streamsize>(block.size()))) out.flush();
        std::string one(1, 'f');
        out.clear();
        while (out.write(one.data(), 1)) out.flush();
    }

private:
    TempDir dir_;
    bool mounted_ = false;
    int error_ = 0;
};

void makeWorkspace(const TempDir& dir) {
    dir.mkdir("ICONS");
    dir.write("VEXILO.CFG", "PATH=ICONS\r\n");
}

std::string repeatLine(const std::string& line, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += line + "\n";
    return s;
}

// A script host with actions of the test between its steps, each run once at
// the waiting point after which that many steps are left.
class FaultHost : public ScriptHost {
public:
    using ScriptHost::ScriptHost;
    void wait(const Frame& frame, int maxMs) override {
        ScriptHost::wait(frame, maxMs);
        auto it = hooks.find(stepsLeft());
        if (it != hooks.end()) {
            auto hook = std::move(it->second);
            hooks.erase(it);
            hook();
        }
    }
    size_t beeps() const {
        size_t n = 0;
        for (const ToneEntry& t : tones()) n += t.hz == BeepHz;
        return n;
    }
    std::map<size_t, std::function<void()>> hooks;
};

struct InProcessRun {
    int code;
    std::string console;
};

InProcessRun runInProcess(FaultHost& host) {
    graph::reset();
    clearCloseRequest();
    CaptureStdout out;
    int code = runProgram(host);
    std::string console = out.text();
    out.restore();
    graph::reset();
    return {code, console};
}

size_t stepsIn(const std::string& script) {
    size_t n = 0;
    for (size_t i = 0; i < script.size(); ++i)
        if (script[i] == '\n') ++n;
    return n;
}

// The work file grows until the disk is full: the report names error 28
// (no space left on the device), the exit code is 28, and the work file
// stays with every whole record written before.
TEST(Faults, WorkFileOnAFullDiskEndsWithRuntimeError28) {
    SmallDisk disk("32k");
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: " << disk.why();
    makeWorkspace(disk.dir());
    TempDir scripts;  // outside the full disk
    scripts.write("fill.replay", repeatLine("key a", 80));

    testing::RunOptions options;
    options.cwd = disk.dir().path();
    options.args = {(scripts / "fill.replay").string()};
    testing::RunResult r = testing::runBinary(VEXILO_REPLAY_BIN, options);

    ASSERT_TRUE(r.exited) << "signal " << r.signal << (r.timedOut ? " (timed out)" : "");
    EXPECT_EQ(r.exitCode, 28);
    ASSERT_TRUE(r.out.starts_with(bannerLines)) << r.out;
    std::string report = r.out.substr(bannerLines.size());
    EXPECT_TRUE(report.starts_with("Runtime error 28 at ")) << report;
    EXPECT_TRUE(report.ends_with("\r\n")) << report;
    EXPECT_EQ(report.find('\n'), report.size() - 1) << "one line only: " << report;
    ASSERT_TRUE(disk.dir().exists(WorkFile)) << "the work file must stay after a runtime error";
    auto size = fs::file_size(disk.dir() / WorkFile);
    EXPECT_GE(size, 901u * 20) << "the icons added before the disk was full";
    EXPECT_LT(size, 901u * 80);
}

// A link named like the work file, here to /dev/full, is never written
// through: the start ends with the report and leaves the link as it is.
TEST(Faults, WorkFileNameThatIsALinkEndsTheStartUntouched) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    TempDir dir;
    makeWorkspace(dir);
    fs::create_symlink("/dev/full", dir / WorkFile);
    dir.write("add.replay", "key a\nkey a\n");
    testing::RunOptions options;
    options.cwd = dir.path();
    options.args = {"add.replay"};
    testing::RunResult r = testing::runBinary(VEXILO_REPLAY_BIN, options);
    ASSERT_TRUE(r.exited) << "signal " << r.signal;
    EXPECT_EQ(r.exitCode, ELOOP);
    EXPECT_EQ(r.out, bannerLines + "Runtime error " + std::to_string(ELOOP) +
                         " at lock of TempSprt.A#$: a symbolic link, not followed\r\n");
    EXPECT_TRUE(fs::is_symlink(dir / WorkFile));
}

// Save onto a full disk: one beep, the program goes on, and the file saved
// there before keeps its icons.
TEST(Faults, SaveOnAFullDiskBeepsAndKeepsTheFileSavedBefore) {
    SmallDisk disk("256k");
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: " << disk.why();
    makeWorkspace(disk.dir());
    const std::string script =
        "key a\nkey a\nkey a\n"
        "key s\nkey LIB\nkey Enter\n"   // LIB.ico: 3 icons
        "key d\n"                       // icon 3 deleted
        "key s\nkey LIB\nkey Enter\n"   // would be 2 icons, but the disk is full
        "key u\n"
        "hold 1000\n"
        "key q\n";
    FaultHost host(ScriptHost::Text{script});
    std::string savedBefore;
    // Before the second Save, after the Delete (which removes the saved mark): the disk is filled up.
    host.hooks[stepsIn(script) - 8] = [&] {
        savedBefore = disk.dir().read("ICONS/LIB.ico");
        disk.fill();
    };
    ScopedChdir cd(disk.dir().path());
    InProcessRun run = runInProcess(host);

    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.console, bannerLines);
    EXPECT_EQ(host.beeps(), 1u);
    EXPECT_EQ(savedBefore.size(), 900u * 4);
    EXPECT_EQ(disk.dir().read("ICONS/LIB.ico"), savedBefore) << "the file saved before was damaged";
    EXPECT_EQ(disk.dir().list("ICONS"), std::vector<std::string>{"LIB.ico"}) << "a partial file was left";
    EXPECT_FALSE(disk.dir().exists(WorkFile));
}

// The icon directory is removed while the program runs: Save, Export and
// Load each give one beep and nothing else, List shows an empty list, and
// the library and the program go on; nothing is written anywhere else.
TEST(Faults, IconDirectoryThatVanishesCostsABeepPerCommand) {
    TempDir dir;
    makeWorkspace(dir);
    dir.write("ICONS/OLD.ico", std::string(900 * 2, '\x03'));
    const std::string script =
        "key a\nkey a\n"
        "click 15 15\n"
        "key s\nkey LIB\nkey Enter\n"
        "hold 1000\n"
        "key x\nkey ONE\nkey Enter\n"
        "hold 1000\n"
        "key l\nkey OLD\nkey Enter\n"
        "hold 1000\n"
        "key f\nkey k\n"
        "key a\n"
        "hold 10\n"
        "key q\n";
    FaultHost host(ScriptHost::Text{script});
    const size_t total = stepsIn(script);
    std::vector<size_t> beepsAfter;
    int32_t iconsBeforeQuit = -1;
    host.hooks[total - 3] = [&] { fs::remove_all(dir / "ICONS"); };  // after the click, before Save
    host.hooks[total - 7] = [&] { beepsAfter.push_back(host.beeps()); };   // Save done
    host.hooks[total - 11] = [&] { beepsAfter.push_back(host.beeps()); };  // Export done
    host.hooks[total - 15] = [&] { beepsAfter.push_back(host.beeps()); };  // Load done
    host.hooks[1] = [&] {
        beepsAfter.push_back(host.beeps());  // List and the last Add blank done
        iconsBeforeQuit = static_cast<int32_t>(fs::file_size(dir / WorkFile) / 901);
    };
    ScopedChdir cd(dir.path());
    InProcessRun run = runInProcess(host);

    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.console, bannerLines);
    EXPECT_EQ(beepsAfter, (std::vector<size_t>{1, 2, 3, 3}));
    EXPECT_EQ(iconsBeforeQuit, 3) << "the library went on: two icons, none loaded, one more added";
    EXPECT_EQ(dir.list(), std::vector<std::string>{"VEXILO.CFG"}) << "something was written elsewhere";
}

}  // namespace
}  // namespace vexilo
