// The numbers the programs are known by, as their users see them: each of
// the three programs run in a situation, its exit status against the number
// written here (not against the program's own constant), and the runtime
// error numbers of the record files.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "dos/record_file.h"
#include "dos/runtime_error.h"
#include "run_program.h"

namespace vexilo::testing {
namespace {

TEST(ExitCodes, EachProgramEndsWithItsNumber) {
    struct Case {
        const char* what;
        const char* binary;
        std::vector<std::string> args;
        const char* config;  // VEXILO.CFG, or nullptr for none
        const char* script;  // written as test.replay when not null
        int code;
        const char* says;  // in standard output or error
    };
    const Case cases[] = {
        {"Quit", VEXILO_REPLAY_BIN, {"test.replay"}, "PATH=ICONS\r\n", "key q\n", 0, "Icon Manager/Editor"},
        {"no mouse driver", VEXILO_REPLAY_BIN, {"test.replay"}, "PATH=ICONS\r\n", "mouse absent\n", 0,
         "Mouse Required!!!"},
        {"no configuration file", VEXILO_REPLAY_BIN, {"test.replay"}, nullptr, "key q\n", 1, "VEXILO.CFG"},
        {"no icon directory", VEXILO_REPLAY_BIN, {"test.replay"}, "PATH=NOWHERE\r\n", "key q\n", 2, "NOWHERE"},
        // A file error ends with the system's number: a directory where the
        // work file must be made.
        {"a runtime error", VEXILO_REPLAY_BIN, {"test.replay"}, "PATH=ICONS\r\n", "key q\n", 21,
         "Runtime error 21 at "},
        {"replay without a script", VEXILO_REPLAY_BIN, {}, "PATH=ICONS\r\n", nullptr, 64, "usage"},
        {"replay whose title check fails", VEXILO_REPLAY_BIN, {"test.replay"}, "PATH=ICONS\r\n",
         "title Not this\nkey q\n", 65, "Not this"},
        {"vexilo with an unknown option", VEXILO_BIN, {"--no-such-option"}, "PATH=ICONS\r\n", nullptr, 64,
         "--no-such-option"},
        {"vexilo --record that cannot create its file", VEXILO_BIN, {"--record", "missing/dir/x.rec"},
         "PATH=ICONS\r\n", nullptr, 73, "missing/dir/x.rec"},
        {"vexilo-ico without a command", VEXILO_ICO_BIN, {}, nullptr, nullptr, 2, "no command given"},
        {"vexilo-ico on a missing file", VEXILO_ICO_BIN, {"info", "missing.ico"}, nullptr, nullptr, 1,
         "missing.ico"},
        {"vexilo-ico done", VEXILO_ICO_BIN, {"info", "ICONS/ONE.ico"}, nullptr, nullptr, 0, "1 icon"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir("exit");
        dir.mkdir("ICONS");
        dir.write("ICONS/ONE.ico", std::string(2 * 900, '\x10'));
        if (c.config) dir.write("VEXILO.CFG", c.config);
        if (c.script) dir.write("test.replay", c.script);
        if (c.code == 21) dir.mkdir("TempSprt.A#$");
        RunOptions options;
        options.cwd = dir.path();
        options.args = c.args;
        // vexilo itself must not find a display: it stops before it needs one.
        options.env = {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}};
        const RunResult r = runBinary(c.binary, options);
        ASSERT_TRUE(r.exited) << r.err;
        EXPECT_EQ(r.exitCode, c.code) << r.out << r.err;
        EXPECT_NE((r.out + r.err).find(c.says), std::string::npos) << r.out << r.err;
    }
}

// A record file cut short reads as error 100; 101 is a record written
// only in part (a write that moves no byte), which no file here can be
// made to do.
TEST(ExitCodes, ShortReadsAndWritesHaveTheirNumbers) {
    EXPECT_EQ(ShortReadError, 100);
    EXPECT_EQ(ShortWriteError, 101);
    TempDir dir("short");
    dir.write("CUT.ICO", std::string(900 + 450, '\x01'));
    RecordFile file;
    ASSERT_TRUE(file.tryOpenHost((dir / "CUT.ICO").string(), 900, false));
    char record[900];
    file.seek(1);
    try {
        file.read(record);
        ADD_FAILURE() << "half a record read whole";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(runtimeErrorReport(e), "Runtime error 100 at read of " + (dir / "CUT.ICO").string() +
                                             ": fewer bytes than one record");
    }
}

}  // namespace
}  // namespace vexilo::testing
