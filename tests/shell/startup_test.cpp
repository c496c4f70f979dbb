// The start-up and shutdown as the user meets them: the real programs run in
// a fresh workspace, their console bytes and exit codes checked.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "shell/run_program.h"

namespace vexilo::testing {
namespace {

const std::string mouseLines = "Where`s the bloomin` mouse?!\r\nMouse Required!!!\r\n\r\n";
const std::string noConfigLines =
    "  SEE DOCS! File ZUV_EDIR.CFG  \"MUST\" reside in the current directory!\r\n\r\n\r\n";
const std::string invalidPathLines =
    "  SEE DOCS! File ZUV_EDIR.CFG contains an invalid path for icon files!\r\n\r\n\r\n";

constexpr const char* WorkFile = "TempSprt.A#$";

enum class Config { Missing, Directory, Text };

struct StartCase {
    const char* name;
    Config config;
    std::string configText;  // for Config::Text
    std::string script;
    std::string console;     // after the banner
    int exitCode;
};

std::string longLine(const std::string& head, std::size_t length, const std::string& tail) {
    return head + std::string(length - head.size(), ' ') + tail;
}

// The workspace has the directories "icons" (lower case on disk) and "ICONS2".
const StartCase startCases[] = {
    {"NoMouse", Config::Text, "PATH=ICONS\r\n", "mouse absent\nkey q\n", mouseLines, 0},
    {"NoMouseBeforeMissingConfig", Config::Missing, "", "mouse absent\n", mouseLines, 0},
    {"MissingConfig", Config::Missing, "", "key q\n", noConfigLines, 1},
    {"ConfigIsDirectory", Config::Directory, "", "key q\n", noConfigLines, 1},
    {"InvalidPath", Config::Text, "PATH=NOPE\r\n", "key q\n", invalidPathLines, 2},
    {"EmptyConfigIsRoot", Config::Text, "", "key q\n", "", 0},
    {"NoPathLineIsRoot", Config::Text, "; nothing here\r\nCOLOR=3\r\n", "key q\n", "", 0},
    {"LowerCaseWithSpaces", Config::Text, "path = icons\\\r\n", "key q\n", "", 0},
    {"CommentAfterPath", Config::Text, "PATH=ICONS ;my icons\r\n", "key q\n", "", 0},
    {"CommentedOutPath", Config::Text, "; PATH=NOPE\r\n", "key q\n", "", 0},
    {"EmptyPathIsRoot", Config::Text, "Path=\r\n", "key q\n", "", 0},
    {"SecondPathWins", Config::Text, "PATH=ICONS\r\nPATH=NOPE\r\n", "key q\n", invalidPathLines, 2},
    {"SecondPathWinsValid", Config::Text, "PATH=NOPE\r\nPATH=ICONS2\r\n", "key q\n", "", 0},
    {"TabBeforePath", Config::Text, "\tPATH=NOPE\r\n", "key q\n", "", 0},
    {"MyPath", Config::Text, "MYPATH=NOPE\r\n", "key q\n", "", 0},
    // 255 characters are read: the tail of the long line is skipped...
    {"LongLineCut", Config::Text, longLine("PATH=ICONS", 255, "\\NOPE") + "\r\n", "key q\n", "", 0},
    // ...up to its line end, and the next line counts.
    {"LongLineThenPath", Config::Text, longLine("PATH=ICONS", 300, "") + "\r\nPATH=NOPE\r\n", "key q\n",
     invalidPathLines, 2},
    {"LongLineTailIsNoLine", Config::Text, longLine(";", 300, "PATH=NOPE") + "\r\n", "key q\n", "", 0},
    {"CrOnly", Config::Text, "PATH=NOPE\rPATH=ICONS\r", "key q\n", "", 0},
    // A file from a Linux editor: LF alone ends a line too, so the last line counts.
    {"LfOnly", Config::Text, "PATH=NOPE\nPATH=ICONS\n", "key q\n", "", 0},
    // The LF after CR belongs to the line end, so the second line starts with PATH=.
    {"CrLf", Config::Text, "PATH=NOPE\r\nPATH=ICONS", "key q\n", "", 0},
    {"CtrlZEndsFile", Config::Text, "PATH=ICONS\r\n\x1aPATH=NOPE\r\n", "key q\n", "", 0},
    {"CtrlZInLine", Config::Text, "PATH=ICONS\x1a\\NOPE\r\n", "key q\n", "", 0},
    // No directory is named with a NUL byte, though the name cut at it exists.
    {"NulInPath", Config::Text, std::string("PATH=ICONS2\0X\r\n", 15), "key q\n", invalidPathLines, 2},
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class StartUp : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartUp, ConsoleAndExitCode) {
    const StartCase& c = GetParam();
    TempDir dir;
    dir.mkdir("icons");
    dir.mkdir("ICONS2");
    if (c.config == Config::Directory) dir.mkdir("VEXILO.CFG");
    if (c.config == Config::Text) dir.write("VEXILO.CFG", c.configText);

    RunResult r = runReplay(dir, c.script);
    ASSERT_TRUE(r.exited) << r.err;
    EXPECT_EQ(r.out, bannerLines + c.console);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    // Failures come before the work file; Quit erases it.
    EXPECT_FALSE(dir.exists(WorkFile));
}

INSTANTIATE_TEST_SUITE_P(Cases, StartUp, ::testing::ValuesIn(startCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StartUp, ConfigNameMatchesWithoutRegardToCase) {
    TempDir dir;
    dir.mkdir("ICONS");
    dir.write("vexilo.cfg", "PATH=ICONS\r\n");
    RunResult r = runReplay(dir, "key q\n");
    EXPECT_EQ(r.out, bannerLines);
    EXPECT_EQ(r.exitCode, 0);
}

TEST(StartUp, AbsolutePathToEmptyDirectoryPasses) {
    TempDir dir;
    TempDir icons;
    dir.write("VEXILO.CFG", "PATH=" + icons.path().string() + "\r\n");
    RunResult r = runReplay(dir, "key q\n");
    EXPECT_EQ(r.out, bannerLines);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_FALSE(dir.exists(WorkFile));
}

TEST(StartUp, ScriptEndIsOrderlyShutdown) {
    // No key q: the end of the script is a close request in the command loop.
    TempDir dir;
    dir.mkdir("ICONS");
    dir.write("VEXILO.CFG", "PATH=ICONS\r\n");
    RunResult r = runReplay(dir, "move 10 10\n");
    EXPECT_EQ(r.out, bannerLines);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_FALSE(dir.exists(WorkFile));
}

TEST(StartUp, WorkFileThatCannotBeCreatedIsRuntimeError) {
    TempDir dir;
    dir.mkdir("ICONS");
    dir.write("VEXILO.CFG", "PATH=ICONS\r\n");
    dir.mkdir(WorkFile);
    RunResult r = runReplay(dir, "key q\n");
    ASSERT_TRUE(r.exited);
    std::string prefix = bannerLines + "Runtime error " + std::to_string(EISDIR) + " at ";
    EXPECT_EQ(r.out.substr(0, prefix.size()), prefix) << r.out;
    EXPECT_NE(r.out.find(WorkFile, prefix.size()), std::string::npos) << r.out;
    EXPECT_EQ(r.out.substr(r.out.size() - 2), "\r\n");
    EXPECT_EQ(r.out.find("\r\n", prefix.size()), r.out.size() - 2) << "one report line";
    EXPECT_EQ(r.exitCode, EISDIR);
    EXPECT_TRUE(std::filesystem::is_directory(dir / WorkFile));
    EXPECT_TRUE(dir.list("ICONS").empty()) << "a directory is no work file to recover";
}

// ---- A work file left over from an earlier run ----

std::string iconPixels(uint8_t seed) {
    std::string p(900, '\0');
    for (std::size_t i = 0; i < p.size(); ++i) p[i] = static_cast<char>((seed + i) % 17);
    return p;
}

std::string record(const std::string& pixels, uint8_t deleted) { return pixels + static_cast<char>(deleted); }

const std::string leadingRecord(900, '\x10');

class LeftOver : public ::testing::Test {
protected:
    void SetUp() override {
        dir.mkdir("ICONS");
        dir.write("VEXILO.CFG", "PATH=ICONS\r\n");
    }
    RunResult run() { return runReplay(dir, "key q\n"); }
    TempDir dir;
};

TEST_F(LeftOver, WithoutLiveIconsWritesNoRecoveryFile) {
    for (const std::string& content : {std::string(), record(iconPixels(1), 1) + record(iconPixels(2), 7),
                                       std::string(500, '\0')}) {
        dir.write(WorkFile, content);
        RunResult r = run();
        EXPECT_EQ(r.out, bannerLines);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_FALSE(dir.exists(WorkFile));
        EXPECT_TRUE(dir.list("ICONS").empty());
    }
}

TEST_F(LeftOver, LiveIconsGoToRecoveryFileInOrder) {
    // Live, deleted, live, deleted with another flag, then a partial record.
    dir.write(WorkFile, record(iconPixels(1), 0) + record(iconPixels(2), 1) + record(iconPixels(3), 0) +
                            record(iconPixels(4), 255) + iconPixels(5).substr(0, 450));
    RunResult r = run();
    EXPECT_EQ(r.out, bannerLines) << "recovery prints nothing";
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_FALSE(dir.exists(WorkFile));
    ASSERT_EQ(dir.list("ICONS"), std::vector<std::string>{"RECOVER1.ico"});
    EXPECT_TRUE(dir.read("ICONS/RECOVER1.ico") == leadingRecord + iconPixels(1) + iconPixels(3));
}

TEST_F(LeftOver, WorkFileInUseByAnotherRunIsLeftAlone) {
    // Another Vexilo in this directory holds its work file: this start must
    // neither recover nor empty it.
    const std::string library = record(iconPixels(1), 0) + record(iconPixels(2), 0);
    dir.write(WorkFile, library);
    int held = ::open((dir / WorkFile).c_str(), O_RDWR);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    RunResult r = run();
    ::close(held);
    EXPECT_EQ(r.out, bannerLines + "Runtime error " + std::to_string(EWOULDBLOCK) + " at lock of TempSprt.A#$: " +
                         "in use by another Vexilo in this directory\r\n");
    EXPECT_EQ(r.exitCode, EWOULDBLOCK);
    EXPECT_TRUE(dir.read(WorkFile) == library);
    EXPECT_TRUE(dir.list("ICONS").empty());

    // Once the other run has ended, the next start recovers as usual.
    r = run();
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(dir.list("ICONS"), std::vector<std::string>{"RECOVER1.ico"});
}

TEST_F(LeftOver, FifoInItsPlaceEndsTheStartUntouched) {
    // Opening a FIFO to read it waits for a writer: the start must not hang,
    // and a FIFO is no work file: it is reported and stays.
    ASSERT_EQ(::mkfifo((dir / WorkFile).c_str(), 0644), 0);
    dir.write("test.replay", "key q\n");
    RunOptions options;
    options.cwd = dir.path();
    options.args = {"test.replay"};
    RunResult r = runBinary(VEXILO_REPLAY_BIN, options, 10000);
    ASSERT_TRUE(r.exited) << "timed out " << r.timedOut;
    EXPECT_EQ(r.out, bannerLines + "Runtime error " + std::to_string(EINVAL) +
                         " at lock of TempSprt.A#$: not a regular file\r\n");
    EXPECT_EQ(r.exitCode, EINVAL);
    EXPECT_TRUE(std::filesystem::is_fifo(dir / WorkFile));
    EXPECT_TRUE(dir.list("ICONS").empty());
}

TEST_F(LeftOver, ExistingRecoveryFileIsKept) {
    dir.write("ICONS/recover1.ICO", "old");
    dir.write(WorkFile, record(iconPixels(9), 0));
    RunResult r = run();
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(dir.list("ICONS"), (std::vector<std::string>{"RECOVER2.ico", "recover1.ICO"}));
    EXPECT_EQ(dir.read("ICONS/recover1.ICO"), "old");
    EXPECT_TRUE(dir.read("ICONS/RECOVER2.ico") == leadingRecord + iconPixels(9));
}

TEST(RuntimeErrorThenStart, WorkFileLeftByAFullDiskIsRecoveredNextTime) {
    // The workspace is a disk with room for a few records; the icons live elsewhere.
    TempDir outer;
    TempDir icons;
    SmallDisk disk(outer / "WORK", "16k");
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs: " << std::strerror(disk.error());
    const std::filesystem::path work = outer / "WORK";
    writeFileBytes(work / "VEXILO.CFG", "PATH=" + icons.path().string() + "\r\n");
    std::string script;
    for (int i = 0; i < 40; ++i) script += "key a\n";  // Add blank, 36 kB in all
    writeFileBytes(work / "test.replay", script);
    RunOptions options;
    options.cwd = work;
    options.args = {"test.replay"};

    RunResult r = runBinary(VEXILO_REPLAY_BIN, options);
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.out, bannerLines + "Runtime error " + std::to_string(ENOSPC) + " at write of " + WorkFile + ": " +
                         std::strerror(ENOSPC) + "\r\n");
    EXPECT_EQ(r.exitCode, ENOSPC);
    // The icons appended before the disk filled are still in the work file.
    std::string left = readFileBytes(work / WorkFile);
    const std::size_t whole = left.size() / 901;
    ASSERT_GE(whole, 1u) << left.size() << " bytes";
    std::string blanks;
    for (std::size_t i = 0; i < whole; ++i) blanks += record(leadingRecord, 0);
    EXPECT_TRUE(left.substr(0, whole * 901) == blanks);

    writeFileBytes(work / "test.replay", "key q\n");
    r = runBinary(VEXILO_REPLAY_BIN, options);
    EXPECT_EQ(r.out, bannerLines);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_FALSE(std::filesystem::exists(work / WorkFile));
    ASSERT_EQ(icons.list(), std::vector<std::string>{"RECOVER1.ico"});
    EXPECT_EQ(icons.read("RECOVER1.ico").size(), 900 * (whole + 1));
    EXPECT_TRUE(icons.read("RECOVER1.ico") == std::string(900 * (whole + 1), '\x10'));
}

// ---- vexilo-replay's own command line ----

struct ReplayArgsCase {
    const char* name;
    std::vector<std::string> args;
    std::string script;  // written as test.replay
    int exitCode;
    std::string errStart;
};

const ReplayArgsCase replayArgsCases[] = {
    {"NoScript", {}, "key q\n", 64, "usage: vexilo-replay [--check] [--overwrite] [--tones FILE] SCRIPT\n"},
    {"OverwriteTwice", {"--overwrite", "--overwrite", "test.replay"}, "key q\n", 64, "usage: "},
    {"TonesWithoutFile", {"--tones"}, "key q\n", 64, "usage: "},
    {"TwoScripts", {"test.replay", "test.replay"}, "key q\n", 64, "usage: "},
    {"UnknownOption", {"--fast", "test.replay"}, "key q\n", 64, "usage: "},
    {"MissingScript", {"absent.replay"}, "key q\n", 64, "vexilo-replay: absent.replay: No such file"},
    {"BadLine", {"test.replay"}, "key q\n# fine\nfrobnicate 3\n", 64, "vexilo-replay: test.replay:3: "},
    {"BadCoordinate", {"test.replay"}, "move 640 0\n", 64, "vexilo-replay: test.replay:1: "},
    {"LostToneLog", {"--tones", "VEXILO.CFG/tones.txt", "test.replay"}, "key q\n", 74,
     "vexilo-replay: cannot write tone log VEXILO.CFG/tones.txt\n"},
};

void PrintTo(const ReplayArgsCase& c, std::ostream* os) { *os << c.name; }

class ReplayArgs : public ::testing::TestWithParam<ReplayArgsCase> {};

TEST_P(ReplayArgs, ExitCodeAndMessage) {
    const ReplayArgsCase& c = GetParam();
    TempDir dir;
    dir.mkdir("ICONS");
    dir.write("VEXILO.CFG", "PATH=ICONS\r\n");
    dir.write("test.replay", c.script);
    RunOptions options;
    options.cwd = dir.path();
    options.args = c.args;
    RunResult r = runBinary(VEXILO_REPLAY_BIN, options);
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_EQ(r.err.substr(0, c.errStart.size()), c.errStart) << r.err;
    // A script that cannot run is refused before the program starts.
    if (c.exitCode == 64) {
        EXPECT_EQ(r.out, "");
    }
    EXPECT_FALSE(dir.exists(WorkFile));
}

INSTANTIATE_TEST_SUITE_P(Cases, ReplayArgs, ::testing::ValuesIn(replayArgsCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReplayArgs, ToneLogWritten) {
    // Loading a file that does not exist is the one beep of a running command.
    TempDir dir;
    dir.mkdir("ICONS");
    dir.write("VEXILO.CFG", "PATH=ICONS\r\n");
    RunResult r = runReplay(dir, "key l\nkey NOFILE\nkey Enter\nkey q\n", {"--tones", "tones.txt"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::string log = dir.read("tones.txt");
    EXPECT_FALSE(log.empty());
    EXPECT_NE(log.find(" 500 "), std::string::npos) << log;
}

// ---- The SDL program ----

// Without a display the start fails as a display driver that cannot be
// made known does: its line on the console, exit 1; the cause on standard
// error. A launcher or a script can tell it from a Quit.
const std::string noDisplayLine = "EGA/VGA: Graphics hardware not detected\r\n";
bool noDisplay(const RunResult& r) { return r.out == bannerLines + noDisplayLine; }

TEST(SdlProgram, WithoutDisplayFailsAtTheDisplayDriver) {
    TempDir dir;
    dir.mkdir("ICONS");
    dir.write("VEXILO.CFG", "PATH=ICONS\r\n");
    RunOptions options;
    options.cwd = dir.path();
    options.env = {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"SDL_VIDEODRIVER", std::nullopt}};
    RunResult r = runBinary(VEXILO_BIN, options);
    ASSERT_TRUE(r.exited) << "signal " << r.signal;
    EXPECT_EQ(r.out, bannerLines + noDisplayLine);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.rfind("vexilo: no video display could be opened: ", 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_FALSE(dir.exists(WorkFile));
}

// Starts vexilo on a headless SDL video driver, sends the signal once the
// work file exists, and expects the shutdown of Quit.
void expectOrderlyShutdownOn(int sig) {
    TempDir dir;
    dir.mkdir("ICONS");
    dir.write("VEXILO.CFG", "PATH=ICONS\r\n");
    std::string tried;
    for (const char* driver : {"offscreen", "dummy"}) {
        RunOptions options;
        options.cwd = dir.path();
        options.env = {{"SDL_VIDEODRIVER", driver}, {"SDL_AUDIODRIVER", "dummy"}};
        Child child(VEXILO_BIN, options);
        // Running once the work file exists; give up waiting after 20 s.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!dir.exists(WorkFile) && std::chrono::steady_clock::now() < deadline) {
            if (!child.running()) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (!dir.exists(WorkFile)) {
            RunResult r = child.wait(5000);
            if (r.exited && noDisplay(r)) {
                tried += std::string(driver) + ": no video; ";
                continue;
            }
            FAIL() << "no work file with " << driver << "; exit " << r.exitCode << " out " << r.out << " err "
                   << r.err;
        }
        child.signal(sig);
        RunResult r = child.wait(10000);
        ASSERT_TRUE(r.exited) << "signal " << r.signal << " timed out " << r.timedOut;
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, bannerLines);
        EXPECT_FALSE(dir.exists(WorkFile));
        return;
    }
    GTEST_SKIP() << "SDL cannot start video here: " << tried;
}

TEST(SdlProgram, SigtermIsOrderlyShutdown) { expectOrderlyShutdownOn(SIGTERM); }
TEST(SdlProgram, SigintIsOrderlyShutdown) { expectOrderlyShutdownOn(SIGINT); }

// Standard output stays as prescribed; standard error says which file is
// meant and where.
TEST(StartUpErrors, NameTheRealFileAndPlaceOnStandardError) {
    struct Case {
        const char* config;  // nullptr: none
        std::string workFile;  // left over from an earlier run
        std::string console;
        std::string error;   // @ is the workspace
    };
    const std::string liveIcon = std::string(900, '\x02') + '\0', deletedIcon = std::string(900, '\x02') + '\1';
    const Case cases[] = {
        {nullptr, "", noConfigLines, "vexilo: VEXILO.CFG not found in @\n"},
        {"PATH=NOPE\r\n", "", invalidPathLines,
         "vexilo: the icon directory NOPE\\ named in VEXILO.CFG in @ does not exist\n"},
        {"PATH=ICONS\r\n", "", "", ""},
        {"PATH=ICONS\r\n", liveIcon + deletedIcon + liveIcon, "",
         "vexilo: the icons of a left-over work file were recovered to ICONS/RECOVER1.ico (2 icons)\n"},
        {"PATH=ICONS\r\n", deletedIcon, "", ""},
    };
    for (const Case& c : cases) {
        TempDir dir;
        dir.mkdir("ICONS");
        if (c.config) dir.write("VEXILO.CFG", c.config);
        if (!c.workFile.empty()) dir.write(WorkFile, c.workFile);
        RunResult r = runReplay(dir, "key q\n");
        std::string error = c.error;
        if (auto at = error.find('@'); at != std::string::npos) error.replace(at, 1, dir.path().string());
        EXPECT_EQ(r.out, bannerLines + c.console);
        EXPECT_EQ(r.err, error);
    }
}

// The options of vexilo run before anything of the program: no window, no
// VEXILO.CFG read, no work file, and nothing on standard output for errors.
TEST(CommandLineOfVexilo, HelpVersionAndUsageErrorsTouchNothing) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string outStart;  // the beginning of standard output
        std::string errStart;
    };
    const Case cases[] = {
        {{"--help"}, 0, "Usage: vexilo", ""},
        {{"--version"}, 0, "vexilo 1.1\n", ""},
        {{"--bogus"}, 64, "", "vexilo: unknown option '--bogus'\nUsage: vexilo"},
        {{"ICONS"}, 64, "", "vexilo: unexpected argument 'ICONS'\nUsage: vexilo"},
        {{"-C"}, 64, "", "vexilo: option '-C' needs DIR\nUsage: vexilo"},
        {{"-C", "missing"}, 64, "", "vexilo: cannot enter missing: No such file or directory\n"},
        {{"-C", "VEXILO.CFG"}, 64, "", "vexilo: cannot enter VEXILO.CFG: Not a directory\n"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        dir.mkdir("ICONS");
        dir.write("VEXILO.CFG", "PATH=ICONS\r\n");
        RunOptions options;
        options.cwd = dir.path();
        options.args = c.args;
        options.env = {{"SDL_VIDEODRIVER", "offscreen"}, {"SDL_AUDIODRIVER", "dummy"}};
        RunResult r = runBinary(VEXILO_BIN, options, 10000);
        ASSERT_TRUE(r.exited) << c.args[0] << " did not end by itself";
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args[0];
        EXPECT_EQ(r.out.substr(0, c.outStart.size()), c.outStart) << c.args[0];
        if (c.outStart.empty()) {
            EXPECT_EQ(r.out, "") << c.args[0];
        }
        EXPECT_EQ(r.err.substr(0, c.errStart.size()), c.errStart) << c.args[0];
        EXPECT_EQ(dir.list(), (std::vector<std::string>{"ICONS", "VEXILO.CFG"})) << c.args[0];
    }
}

// -C DIR runs the program there, exactly as if started there.
TEST(CommandLineOfVexilo, DashCRunsInTheDirectory) {
    TempDir dir;
    dir.mkdir("ws/ICONS");
    dir.write("ws/VEXILO.CFG", "PATH=NOPE\r\n");
    RunOptions options;
    options.cwd = dir.path();
    options.args = {"-C", "ws"};
    options.env = {{"SDL_VIDEODRIVER", "offscreen"}, {"SDL_AUDIODRIVER", "dummy"}};
    RunResult r = runBinary(VEXILO_BIN, options, 10000);
    ASSERT_TRUE(r.exited);
    // The icon directory named in ws/VEXILO.CFG is looked for in ws.
    if (noDisplay(r)) GTEST_SKIP() << "SDL video does not start here";
    EXPECT_EQ(r.out, bannerLines + invalidPathLines);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("in " + (dir / "ws").string() + " does not exist"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace vexilo::testing
