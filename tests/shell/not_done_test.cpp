// Whatever the program does not do is told in words: a line on standard
// error and a note in the window title until the next command, the screens
// exactly as they are without it. Each case is a whole run of vexilo-replay
// in a fresh workspace.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "shell/run_program.h"

namespace vexilo::testing {
namespace {

struct NotDoneCase {
    const char* label;
    // Sets the workspace up; false when that cannot be done here (skipped).
    std::function<bool(const TempDir&, std::optional<SmallDisk>&)> prepare;
    std::string setup;    // the steps before the command
    std::string command;  // the command's keys, which end in its failure
    std::string line;     // on standard error
    std::string title;    // the window's, right after
    // What ends the note (the next command), and the title then.
    std::string next = "key R\n";
    std::string titleAfter = "Vexilo";
    // Whether the screen after the failure is the one before the command: a
    // failure draws nothing of its own (a file list and the editor are
    // screens of their own).
    bool sameScreen = true;
};

void PrintTo(const NotDoneCase& c, std::ostream* os) { *os << c.label; }

bool nothing(const TempDir&, std::optional<SmallDisk>&) { return true; }

const NotDoneCase cases[] = {
    {"Save to a directory's name",
     [](const TempDir& d, std::optional<SmallDisk>&) {
         d.mkdir("ICONS/BAD.ico");
         return true;
     },
     "key A\n", "key S\nkey BAD\nkey Enter\n", "vexilo: Save: ICONS/BAD.ico: Is a directory \u2014 nothing was saved",
     "Vexilo - not saved: BAD.ico is a directory"},
    {"Save to a full disk",
     [](const TempDir& d, std::optional<SmallDisk>& disk) {
         std::filesystem::remove(d / "ICONS");
         disk.emplace(d / "ICONS", "4k");
         return disk->mounted();
     },
     "key AAAAAAAAAA\n", "key S\nkey FULL\nkey Enter\n",
     "vexilo: Save: ICONS/FULL.ico: No space left on device \u2014 nothing was saved",
     "Vexilo - not saved: the disk is full"},
    {"Save over a file without write bits",
     [](const TempDir& d, std::optional<SmallDisk>&) {
         d.write("ICONS/RO.ico", std::string(1800, '\x10'));
         return ::chmod((d / "ICONS/RO.ico").c_str(), 0444) == 0;
     },
     "key A\n", "key S\nkey RO\nkey Enter\n",
     "vexilo: Save: ICONS/RO.ico: Permission denied \u2014 nothing was saved",
     "Vexilo - not saved: RO.ico may not be written"},
    {"Save under the work file's name", nothing, "key A\n",
     "key S\nkey Backspace\nkey Backspace\nkey Backspace\nkey Backspace\nkey Backspace\nkey Backspace\n"
     "key TempSprt.A#$\nkey Enter\n",
     "vexilo: Save: TempSprt.A#$: it is the work file, which holds the library \u2014 nothing was saved",
     "Vexilo - not saved: TempSprt.A#$ is the work file"},
    {"Export into a directory that does not exist", nothing, "key A\n", "key X\nkey NODIR\\X\nkey Enter\n",
     "vexilo: Export: ICONS/NODIR/X.ico: No such file or directory \u2014 nothing was exported",
     "Vexilo - not exported: the directory of X.ico does not exist"},
    {"Load of a file that does not exist", nothing, "", "key L\nkey NOPE\nkey Enter\n",
     "vexilo: Load: ICONS/NOPE.ico: No such file or directory \u2014 nothing was loaded",
     "Vexilo - not loaded: NOPE.ico does not exist"},
    {"Load of a directory",
     [](const TempDir& d, std::optional<SmallDisk>&) {
         d.mkdir("ICONS/SUB.ico");
         return true;
     },
     "", "key L\nkey SUB\nkey Enter\n", "vexilo: Load: ICONS/SUB.ico: Is a directory \u2014 nothing was loaded",
     "Vexilo - not loaded: SUB.ico is a directory"},
    {"Undo with nothing to undo", nothing, "key A\nkey E\n", "key ctrl+z\n", "vexilo: Undo: nothing to undo",
     "Vexilo - nothing to undo", "click 405 81\n", "Vexilo", false},
    {"Redo with nothing to redo", nothing, "key A\nkey E\n", "key ctrl+y\n", "vexilo: Redo: nothing to redo",
     "Vexilo - nothing to redo", "click 405 81\n", "Vexilo", false},
    // The note comes first; once it ends, the range of the shown icons again.
    {"Add blank on a full library",
     [](const TempDir& d, std::optional<SmallDisk>&) {
         d.write("ICONS/BIG.ico", std::string(std::size_t{900} * 32768, '\x10'));
         return true;
     },
     "key L\nkey BIG\nkey Enter\n", "key A\n",
     "vexilo: Add blank: the library holds 32767 icons, the most Add blank makes \u2014 no icon was added",
     "Vexilo - not added: the library is full", "key R\n", "Vexilo - icons 1-273 of 32767"},
    {"A file list longer than the screen",
     [](const TempDir& d, std::optional<SmallDisk>&) {
         for (int i = 0; i < 300; ++i) d.write("ICONS/F" + std::to_string(1000 + i) + ".ico", "");
         return true;
     },
     "", "key F\n", "vexilo: List: ICONS/*.ICO: more icon files than the screen shows \u2014 the last are not listed",
     "Vexilo - not all icon files listed", "key x\nkey R\n", "Vexilo", false},
};

class NotDoneTest : public ::testing::TestWithParam<NotDoneCase> {};

TEST_P(NotDoneTest, IsToldOnStandardErrorAndInTheTitleUntilTheNextCommand) {
    const NotDoneCase& c = GetParam();
    TempDir dir("not-done");
    dir.write("VEXILO.CFG", "PATH=ICONS\r\n");
    dir.mkdir("ICONS");
    std::optional<SmallDisk> disk;
    if (!c.prepare(dir, disk)) GTEST_SKIP() << "cannot be set up here (a tmpfs needs the right to mount)";
    const std::string script = c.setup + "snap before.png\n" + c.command + "title " + c.title +
                               "\nsnap after.png\n" + c.next + "title " + c.titleAfter + "\nkey q\n";
    const RunResult r = runReplay(dir, script);
    ASSERT_TRUE(r.exited) << r.err;
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, c.line + "\n");
    EXPECT_EQ(r.out, bannerLines);
    const std::string before = dir.read("before.png"), after = dir.read("after.png");
    ASSERT_FALSE(before.empty());
    if (c.sameScreen) {
        EXPECT_TRUE(before == after) << "the screen after the failure differs from the one before";
    }
}

INSTANTIATE_TEST_SUITE_P(Outcomes, NotDoneTest, ::testing::ValuesIn(cases));

}  // namespace
}  // namespace vexilo::testing
