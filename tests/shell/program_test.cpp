// runProgram in-process over a ScriptHost: what the console and the exit
// code cannot show from outside (registration faults, graphics state, the
// order of closing the window and reporting a runtime error).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "host/close_signals.h"
#include "host/script_host.h"
#include "shell/program.h"
#include "shell/run_program.h"
#include "ui/graph/graph.h"

namespace vexilo {
namespace {

using testing::bannerLines;
using testing::CaptureStdout;
using testing::ScopedChdir;
using testing::TempDir;

constexpr const char* WorkFile = "TempSprt.A#$";

class Program : public ::testing::Test {
protected:
    void SetUp() override { graph::reset(); }
    void TearDown() override { graph::reset(); }

    void makeWorkspace() {
        dir.mkdir("ICONS");
        dir.write("VEXILO.CFG", "PATH=ICONS\r\n");
    }

    TempDir dir;
};

struct RegistrationCase {
    int order;
    const char* name;
    int code;
};

class Registration : public Program, public ::testing::WithParamInterface<RegistrationCase> {};

TEST_P(Registration, FailureEndsStartUpWithItsName) {
    const RegistrationCase& c = GetParam();
    makeWorkspace();
    ScopedChdir cd(dir.path());
    graph::injectRegistrationFault(c.order, c.code);
    ScriptHost host(ScriptHost::Text{"key q\n"});
    CaptureStdout out;
    int code = runProgram(host);
    std::string text = out.text();
    out.restore();

    std::string message(GraphErrorMsg(c.code));
    ASSERT_FALSE(message.empty());
    EXPECT_EQ(text, bannerLines + c.name + ": " + message + "\r\n");
    EXPECT_EQ(code, 1);
    EXPECT_FALSE(host.displayOpen());
    EXPECT_FALSE(dir.exists(WorkFile));
}

INSTANTIATE_TEST_SUITE_P(Table, Registration,
                         ::testing::Values(RegistrationCase{1, "CGA", grInvalidDriver},
                                           RegistrationCase{2, "EGA/VGA", grInvalidDriver},
                                           RegistrationCase{2, "EGA/VGA", grNoLoadMem},
                                           RegistrationCase{3, "Herc", grInvalidDriver},
                                           RegistrationCase{4, "AT&T", grInvalidDriver},
                                           RegistrationCase{5, "PC 3270", grInvalidDriver},
                                           RegistrationCase{6, "Gothic", grInvalidFont},
                                           RegistrationCase{7, "SansSerif", grInvalidFont},
                                           RegistrationCase{8, "Small", grNoFontMem},
                                           RegistrationCase{9, "Triplex", grInvalidFontNum}),
                         [](const auto& info) {
                             return "Order" + std::to_string(info.param.order) + "Code" +
                                    std::to_string(-info.param.code);
                         });

TEST_F(Program, RegistrationComesBeforeConfiguration) {
    // No VEXILO.CFG: a registration fault must be reported, not the missing file.
    ScopedChdir cd(dir.path());
    graph::injectRegistrationFault(9, grInvalidFont);
    ScriptHost host(ScriptHost::Text{"key q\n"});
    CaptureStdout out;
    int code = runProgram(host);
    std::string text = out.text();
    out.restore();
    EXPECT_EQ(text, bannerLines + "Triplex: " + std::string(GraphErrorMsg(grInvalidFont)) + "\r\n");
    EXPECT_EQ(code, 1);
}

TEST_F(Program, QuitRestoresTextModeWithPaletteSet) {
    makeWorkspace();
    ScopedChdir cd(dir.path());
    ScriptHost host(ScriptHost::Text{"key q\n"});
    CaptureStdout out;
    int code = runProgram(host);
    std::string text = out.text();
    out.restore();

    EXPECT_EQ(code, 0);
    EXPECT_EQ(text, bannerLines);
    EXPECT_FALSE(host.displayOpen());
    EXPECT_FALSE(dir.exists(WorkFile));
    // Colours 3 and 5 are re-programmed; the others keep the default palette.
    const Rgb6* p = graph::palette();
    EXPECT_EQ((std::array<int, 3>{p[3].r, p[3].g, p[3].b}), (std::array<int, 3>{63, 43, 19}));
    EXPECT_EQ((std::array<int, 3>{p[5].r, p[5].g, p[5].b}), (std::array<int, 3>{18, 30, 18}));
    EXPECT_EQ((std::array<int, 3>{p[2].r, p[2].g, p[2].b}), (std::array<int, 3>{0, 42, 0}));
    EXPECT_EQ((std::array<int, 3>{p[6].r, p[6].g, p[6].b}), (std::array<int, 3>{42, 21, 0}));
}

// A host that, at its atWait-th waiting point (counted from 1, once the work
// file exists), runs an action on the workspace before the script's next
// step; and that notes what the console held when the window went.
class SabotageHost : public ScriptHost {
public:
    SabotageHost(const std::string& script, const CaptureStdout& out, int atWait, std::function<void()> action)
        : ScriptHost(ScriptHost::Text{script}), out_(out), atWait_(atWait), action_(std::move(action)) {}
    void wait(const Frame& frame, int maxMs) override {
        if (std::filesystem::exists(WorkFile) && ++waits_ == atWait_) action_();
        ScriptHost::wait(frame, maxMs);
    }
    void closeDisplay() override {
        consoleAtClose = out_.text();
        ScriptHost::closeDisplay();
    }
    std::string consoleAtClose = "not closed";

private:
    const CaptureStdout& out_;
    int atWait_;
    int waits_ = 0;
    std::function<void()> action_;
};

// Sets or clears the immutable flag of a directory: no entry of it can then
// be removed, not even by root. False where the file system has no such flag.
bool setImmutable(const std::filesystem::path& dir, bool on) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
}

TEST_F(Program, RuntimeErrorClosesWindowBeforeReport) {
    // The workspace turns immutable, so erasing the work file at Quit fails.
    makeWorkspace();
    if (!setImmutable(dir.path(), false)) GTEST_SKIP() << "no immutable flag on this file system";
    ScopedChdir cd(dir.path());
    CaptureStdout out;
    bool sealed = false;
    SabotageHost host("key q\n", out, 1, [&] { sealed = setImmutable(dir.path(), true); });
    int code = runProgram(host);
    std::string text = out.text();
    out.restore();
    if (sealed) setImmutable(dir.path(), false);
    ASSERT_TRUE(sealed);

    EXPECT_EQ(code, EPERM);
    EXPECT_FALSE(host.displayOpen());
    EXPECT_EQ(host.consoleAtClose, bannerLines) << "the window goes before the report";
    std::string prefix = bannerLines + "Runtime error " + std::to_string(EPERM) + " at erase of ";
    ASSERT_EQ(text.substr(0, prefix.size()), prefix) << text;
    EXPECT_NE(text.find(WorkFile), std::string::npos) << text;
    EXPECT_TRUE(dir.exists(WorkFile));
}

// The work file is removed or replaced while the program runs (by hand, or
// by another run that made its own): the library is still in the file the
// program holds open. A close request or a signal recovers exactly its live
// icons from there, Quit discards them as always, and whatever now has the
// name is left as it is.
TEST_F(Program, WorkFileGoneOrReplacedUnderTheRunLosesNothing) {
    const std::string otherWork = std::string(900, '\x05') + '\0' + std::string(900, '\x06') + '\1';
    const std::string otherFile = "the other file";
    const struct {
        const char* what;
        std::function<void(const TempDir&)> meanwhile;
        const std::string* left;  // what has the name afterwards; nullptr: nothing
    } sabotages[] = {
        {"removed", [](const TempDir& ws) { std::filesystem::remove(ws / WorkFile); }, nullptr},
        {"replaced by another file",
         [&](const TempDir& ws) {
             std::filesystem::remove(ws / WorkFile);
             ws.write(WorkFile, otherFile);
         },
         &otherFile},
        {"renamed over by another run's work file",
         [&](const TempDir& ws) {
             ws.write("OTHER", otherWork);
             std::filesystem::rename(ws / "OTHER", ws / WorkFile);
         },
         &otherWork},
    };
    const struct {
        const char* what;
        const char* end;  // after the first Add, which comes before the sabotage
        bool signal;
        int icons;  // live icons recovered; -1: none (Quit)
    } endings[] = {
        {"end of the script", "key a\n", false, 2},
        {"Quit", "key a\nkey q\n", false, -1},
        {"SIGTERM", "key a\nhold 100\n", true, 1},
    };
    for (const auto& s : sabotages) {
        for (const auto& e : endings) {
            SCOPED_TRACE(std::string(s.what) + ", " + e.what);
            TempDir ws;
            ws.mkdir("ICONS");
            ws.write("VEXILO.CFG", "PATH=ICONS\r\n");
            ScopedChdir cd(ws.path());
            if (e.signal) installCloseSignalHandlers();
            CaptureStdout out;
            CaptureStdout err(2);
            SabotageHost host(std::string("key a\n") + e.end, out, 2, [&] {
                s.meanwhile(ws);
                if (e.signal) ::raise(SIGTERM);
            });
            int code = runProgram(host);
            std::string errors = err.text();
            err.restore();
            out.restore();
            clearCloseRequest();
            EXPECT_EQ(code, 0);
            if (s.left) {
                EXPECT_TRUE(ws.read(WorkFile) == *s.left);
            } else {
                EXPECT_FALSE(ws.exists(WorkFile));
            }
            if (e.icons < 0) {
                EXPECT_TRUE(ws.list("ICONS").empty());
                EXPECT_EQ(errors, "");
            } else {
                const std::string blank(900, '\x10');  // the leading record, and each icon Add made
                std::string expected = blank;
                for (int i = 0; i < e.icons; ++i) expected += blank;
                EXPECT_EQ(ws.list("ICONS"), std::vector<std::string>{"RECOVER1.ico"});
                EXPECT_TRUE(ws.read("ICONS/RECOVER1.ico") == expected);
                EXPECT_EQ(errors, "vexilo: unsaved icons kept in ICONS/RECOVER1.ico\n");
            }
        }
    }
}

TEST_F(Program, WorkFileNameThatIsNoRegularFileIsLeftUntouched) {
    const struct {
        const char* what;
        std::function<void(const TempDir&)> make;
        int code;
        const char* why;
    } cases[] = {
        {"link to a file",
         [](const TempDir& d) {
             d.write("TARGET", "precious");
             std::filesystem::create_symlink("TARGET", d / WorkFile);
         },
         ELOOP, "a symbolic link, not followed"},
        {"dangling link", [](const TempDir& d) { std::filesystem::create_symlink("MADE", d / WorkFile); }, ELOOP,
         "a symbolic link, not followed"},
        {"link to /dev/zero", [](const TempDir& d) { std::filesystem::create_symlink("/dev/zero", d / WorkFile); },
         ELOOP, "a symbolic link, not followed"},
        {"FIFO", [](const TempDir& d) { ASSERT_EQ(::mkfifo((d / WorkFile).c_str(), 0644), 0); }, EINVAL,
         "not a regular file"},
        {"directory", [](const TempDir& d) { d.mkdir(WorkFile); }, EISDIR, std::strerror(EISDIR)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir ws;
        ws.mkdir("ICONS");
        ws.write("VEXILO.CFG", "PATH=ICONS\r\n");
        c.make(ws);
        const std::vector<std::string> before = ws.list();
        ScopedChdir cd(ws.path());
        ScriptHost host(ScriptHost::Text{"key a\nkey q\n"});
        CaptureStdout out;
        int code = runProgram(host);
        std::string text = out.text();
        out.restore();
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(text, bannerLines + "Runtime error " + std::to_string(c.code) + " at lock of TempSprt.A#$: " +
                            c.why + "\r\n");
        EXPECT_FALSE(host.displayOpen());
        EXPECT_EQ(ws.list(), before);
        if (ws.exists("TARGET")) {
            EXPECT_EQ(ws.read("TARGET"), "precious");
        }
        EXPECT_TRUE(ws.list("ICONS").empty());
    }
}

// ---- Close requests: unsaved work is kept ----

const std::string blankPicture(900, '\x10');

// Three icons of distinct pictures, in an icon file behind a leading record.
std::string picture(char tag) { return std::string(900, tag); }
const std::string sourceFile = picture('\x07') + picture('\x01') + picture('\x02') + picture('\x03');

const std::string load = "key l\nkey SRC\nkey Enter\n";
const std::string save = "key s\nkey LIB\nkey Enter\n";
// In the editor: slot 2 for the left button, then its cell (1, 1), then "Save changes".
const std::string paintAndSave = "key e\nclick 60 385\nclick 35 65\nclick 405 71\n";

struct CloseCase {
    const char* name;
    std::string script;     // the end of the script is the close request
    std::string recovered;  // the icons in ICONS/RECOVER1.ico; none: no such file
    bool recovers;
};

void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

class CloseRequest : public ::testing::TestWithParam<CloseCase> {};

TEST_P(CloseRequest, KeepsExactlyTheUnsavedLibrary) {
    const CloseCase& c = GetParam();
    TempDir ws;
    ws.mkdir("ICONS");
    ws.write("VEXILO.CFG", "PATH=ICONS\r\n");
    ws.write("ICONS/SRC.ico", sourceFile);
    testing::RunResult r = testing::runReplay(ws, c.script);
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, bannerLines) << "standard output as ever";
    EXPECT_FALSE(ws.exists(WorkFile));
    if (c.recovers) {
        EXPECT_EQ(r.err, "vexilo: unsaved icons kept in ICONS/RECOVER1.ico\n");
        ASSERT_TRUE(ws.exists("ICONS/RECOVER1.ico"));
        EXPECT_TRUE(ws.read("ICONS/RECOVER1.ico") == blankPicture + c.recovered);
    } else {
        EXPECT_EQ(r.err, "");
        EXPECT_FALSE(ws.exists("ICONS/RECOVER1.ico"));
    }
}

const std::string loaded = picture('\x01') + picture('\x02') + picture('\x03');
std::string paintedBlank() {
    std::string p = blankPicture;
    p[0] = 2;
    return p;
}

INSTANTIATE_TEST_SUITE_P(
    Table, CloseRequest,
    ::testing::Values(CloseCase{"NothingDone", "", "", false},
                      CloseCase{"AddBlank", "key a\n", blankPicture, true},
                      CloseCase{"Load", load, loaded, true},
                      // Icon 2 selected and deleted: the live ones only.
                      CloseCase{"Delete", load + "click 45 15\nkey d\n", picture('\x01') + picture('\x03'), true},
                      CloseCase{"Undelete", load + save + "click 45 15\nkey d\nkey u\n", loaded, true},
                      CloseCase{"OnlyDeletedIcons", "key a\nkey d\n", "", false},
                      CloseCase{"SavedWhole", load + save, "", false},
                      CloseCase{"ChangedAfterSave", load + save + "key a\n", loaded + blankPicture, true},
                      CloseCase{"Quit", load + "key q\n", "", false},
                      CloseCase{"InTheSavePrompt", load + "key s\nkey LI\n", loaded, true},
                      CloseCase{"Clear", load + "key c\n", "", false},
                      CloseCase{"ClearThenAdd", load + save + "key c\nkey a\n", blankPicture, true},
                      CloseCase{"EditorSave", "key a\n" + save + paintAndSave, paintedBlank(), true},
                      // An edit still in the editor is abandoned, as the close request abandons the editor.
                      CloseCase{"InTheEditor", "key a\n" + save + "key e\nclick 60 385\nclick 35 65\n", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- What recordBuffer holds when a file is begun ----
// The leading record of a new icon file is the record last read or written,
// whichever command did it; reading the work file in blocks must not change
// which one that is.

std::string withFirstPixel(std::string p, char v) {
    p[0] = v;
    return p;
}

// Three hundred icons, picture n filled with n % 13 + 1.
std::string bigSource() {
    std::string bytes = picture('\x07');
    for (int n = 1; n <= 300; ++n) bytes += picture(static_cast<char>(n % 13 + 1));
    return bytes;
}
std::string bigPicture(int n) { return picture(static_cast<char>(n % 13 + 1)); }

const std::string export1 = "key x\nkey EXP\nkey Enter\n";
const std::string edited2 = withFirstPixel(picture('\x02'), '\x02');

struct LeadingCase {
    const char* name;
    std::string script;  // Q follows
    const char* file;    // in ICONS
    std::string bytes;
};

void PrintTo(const LeadingCase& c, std::ostream* os) { *os << c.name; }

class LeadingRecord : public ::testing::TestWithParam<LeadingCase> {};

TEST_P(LeadingRecord, IsTheRecordLastReadOrWritten) {
    const LeadingCase& c = GetParam();
    TempDir ws;
    ws.mkdir("ICONS");
    ws.write("VEXILO.CFG", "PATH=ICONS\r\n");
    ws.write("ICONS/SRC.ico", sourceFile);
    ws.write("ICONS/BIG.ico", bigSource());
    testing::RunResult r = testing::runReplay(ws, c.script + "key q\n");
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 0);
    ASSERT_TRUE(ws.exists(std::string("ICONS/") + c.file)) << "files: " << ::testing::PrintToString(ws.list("ICONS"));
    const std::string got = ws.read(std::string("ICONS/") + c.file);
    ASSERT_EQ(got.size(), c.bytes.size());
    for (std::size_t k = 0; k < got.size() / 900; ++k)
        EXPECT_TRUE(got.compare(k * 900, 900, c.bytes, k * 900, 900) == 0) << "record " << k;
}

const std::string big = "key l\nkey BIG\nkey Enter\n";
std::string bigSeriesFirstFile() {
    // Icon 2 deleted: icon 2's picture leads, then icons 1 and 3 .. 60.
    std::string bytes = bigPicture(2) + bigPicture(1);
    for (int n = 3; n <= 60; ++n) bytes += bigPicture(n);
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Table, LeadingRecord,
    ::testing::Values(
        // The redraw after Load draws icons 1..3; no icon is selected.
        LeadingCase{"AfterLoad", load + save, "LIB.ico", picture('\x03') + loaded},
        LeadingCase{"AfterSelecting", load + "click 45 15\n" + save, "LIB.ico", picture('\x02') + loaded},
        LeadingCase{"AfterDelete", load + "click 15 15\nkey d\n" + save, "LIB.ico",
                    picture('\x01') + picture('\x02') + picture('\x03')},
        // The edited icon is drawn again as the selected one after the redraw.
        LeadingCase{"AfterEdit", load + "click 45 15\n" + paintAndSave + save, "LIB.ico",
                    edited2 + picture('\x01') + edited2 + picture('\x03')},
        LeadingCase{"AfterEditAbandoned", load + "click 45 15\nkey e\nclick 60 385\nclick 35 65\nclick 405 81\n" + save,
                    "LIB.ico", picture('\x02') + loaded},
        LeadingCase{"AfterRedraw", load + "key r\n" + save, "LIB.ico", picture('\x03') + loaded},
        LeadingCase{"AfterSave", load + save + "key s\nkey TWO\nkey Enter\n", "TWO.ico", picture('\x03') + loaded},
        LeadingCase{"ExportAfterSelecting", load + "click 15 15\n" + export1, "EXP.ico",
                    picture('\x01') + picture('\x01')},
        LeadingCase{"ExportAfterDelete", load + "click 45 15\nkey d\n" + export1, "EXP.ico",
                    picture('\x02') + picture('\x02')},
        LeadingCase{"ExportAfterEdit", load + "click 45 15\n" + paintAndSave + export1, "EXP.ico", edited2 + edited2},
        // Beyond one block of the work file: 300 icons, the grid shows 273.
        LeadingCase{"BeyondTheGrid", big + "click 45 15\nkey d\nkey r\n" + save, "LI1.ico", bigSeriesFirstFile()},
        LeadingCase{"ExportBeyondTheGrid", big + "click 625 385\n" + export1, "EXP.ico", bigPicture(273) + bigPicture(273)}),
    [](const auto& info) { return std::string(info.param.name); });

// A signal is a close request like the end of the script: the second Add
// never comes, and the one icon added is kept.
TEST_F(Program, SignalKeepsUnsavedWork) {
    for (int sig : {SIGHUP, SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        TempDir ws;
        ws.mkdir("ICONS");
        ws.write("VEXILO.CFG", "PATH=ICONS\r\n");
        ScopedChdir cd(ws.path());
        installCloseSignalHandlers();
        CaptureStdout out;
        SabotageHost host("key a\nkey a\n", out, 2, [sig] { ::raise(sig); });
        int code = runProgram(host);
        out.restore();
        clearCloseRequest();
        EXPECT_EQ(code, 0);
        EXPECT_FALSE(ws.exists(WorkFile));
        EXPECT_TRUE(ws.read("ICONS/RECOVER1.ico") == blankPicture + blankPicture);
    }
}

// When the recovery file cannot be written, the work file stays for the
// next start, standard error says so, and the exit code is 1.
TEST_F(Program, RecoveryThatFailsKeepsTheWorkFile) {
    makeWorkspace();
    ScopedChdir cd(dir.path());
    CaptureStdout out;
    CaptureStdout err(2);
    SabotageHost host("key a\n", out, 1, [&] {
        std::filesystem::remove_all(dir / "ICONS");
        dir.write("ICONS", "a file where the icon directory was");
    });
    int code = runProgram(host);
    std::string errors = err.text();
    err.restore();
    std::string text = out.text();
    out.restore();
    EXPECT_EQ(code, 1);
    EXPECT_EQ(text, bannerLines);
    EXPECT_FALSE(host.displayOpen());
    EXPECT_EQ(errors, "vexilo: unsaved icons could not be written (write of ICONS/RECOVER1.ico: " +
                          std::string(std::strerror(ENOTDIR)) + "); they stay in TempSprt.A#$ for the next start\n");
    EXPECT_TRUE(dir.read(WorkFile) == blankPicture + '\0');

    // The next start, with the directory back, recovers it.
    std::filesystem::remove(dir / "ICONS");
    dir.mkdir("ICONS");
    ScriptHost again(ScriptHost::Text{"key q\n"});
    CaptureStdout quiet;
    EXPECT_EQ(runProgram(again), 0);
    quiet.restore();
    EXPECT_TRUE(dir.read("ICONS/RECOVER1.ico") == blankPicture + blankPicture);
}

}  // namespace
}  // namespace vexilo
