// runProgram in-process over a ScriptHost: what the console and the exit
// code cannot show from outside (registration faults, graphics state, the
// order of closing the window and reporting a runtime error).
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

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

// A host that, at the first waiting point of the command loop, replaces the
// work file's name by a directory, so that erasing it at Quit fails; and that
// notes what the console held when the window went.
class SabotageHost : public ScriptHost {
public:
    SabotageHost(const TempDir& dir, const CaptureStdout& out)
        : ScriptHost(ScriptHost::Text{"key q\n"}), dir_(dir), out_(out) {}
    void wait(const Frame& frame, int maxMs) override {
        if (!done_ && dir_.exists(WorkFile)) {
            done_ = true;
            std::filesystem::remove(dir_ / WorkFile);
            dir_.mkdir(WorkFile);
        }
        ScriptHost::wait(frame, maxMs);
    }
    void closeDisplay() override {
        consoleAtClose = out_.text();
        ScriptHost::closeDisplay();
    }
    std::string consoleAtClose = "not closed";

private:
    const TempDir& dir_;
    const CaptureStdout& out_;
    bool done_ = false;
};

TEST_F(Program, RuntimeErrorClosesWindowBeforeReport) {
    makeWorkspace();
    ScopedChdir cd(dir.path());
    CaptureStdout out;
    SabotageHost host(dir, out);
    int code = runProgram(host);
    std::string text = out.text();
    out.restore();

    EXPECT_EQ(code, EISDIR);
    EXPECT_FALSE(host.displayOpen());
    EXPECT_EQ(host.consoleAtClose, bannerLines) << "the window goes before the report";
    std::string prefix = bannerLines + "Runtime error " + std::to_string(EISDIR) + " at ";
    ASSERT_EQ(text.substr(0, prefix.size()), prefix) << text;
    EXPECT_NE(text.find(WorkFile), std::string::npos) << text;
    EXPECT_TRUE(std::filesystem::is_directory(dir / WorkFile));
}

}  // namespace
}  // namespace vexilo
