// The command line of vexilo: options to settings, everything else an error.
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vexilo {
namespace {

// Each row pairs an argument list, without the program name, with the settings or the exact error
// text that parseCommandLine must give for it. One loop walks the rows, and a separate test checks
// the layout of the usage text.
struct LineCase {
    std::vector<const char*> args;
    CommandLine expected;  // when error is empty
    std::string error;
};

// Three bools stand side by side, so a swapped pair still compiles: the order is help, version,
// desktop.
CommandLine with(bool help, bool version, bool desktop, std::string directory) {
    CommandLine c;
    c.help = help;
    c.version = version;
    c.desktop = desktop;
    c.directory = std::move(directory);
    return c;
}

TEST(ParseCommandLine, OptionsAndErrors) {
    // The loop goes on to the next row before it reads these settings, so an error row leaves the
    // parsed options unchecked.
    const CommandLine unused = with(false, false, false, "");  // for the error cases
    const LineCase cases[] = {
        {{}, with(false, false, false, ""), ""},
        {{"--help"}, with(true, false, false, ""), ""},
        {{"-h"}, with(true, false, false, ""), ""},
        {{"-hx"}, unused, "option '-h' takes no value"},
        {{"--version"}, with(false, true, false, ""), ""},
        {{"--desktop"}, with(false, false, true, ""), ""},
        {{"-C", "dir"}, with(false, false, false, "dir"), ""},
        {{"-Cdir"}, with(false, false, false, "dir"), ""},
        {{"-C", "a", "-C", "b"}, with(false, false, false, "b"), ""},  // the last wins, as with make
        {{"-C", "-x"}, with(false, false, false, "-x"), ""},         // a value may start with '-'
        {{"--", }, with(false, false, false, ""), ""},
        {{"--bogus"}, unused, "unknown option '--bogus'"},
        {{"-x"}, unused, "unknown option '-x'"},
        {{"--help=yes"}, unused, "option '--help' takes no value"},
        {{"-C"}, unused, "option '-C' needs DIR"},
        {{"-C", ""}, unused, "option '-C' needs a non-empty DIR"},
        {{"icons.ico"}, unused, "unexpected argument 'icons.ico'"},
        {{"-"}, unused, "unexpected argument '-'"},
        {{"--", "--help"}, unused, "unexpected argument '--help'"},
        {{"--version", "stray"}, unused, "unexpected argument 'stray'"},
        {{"-C", "d", "--desktop"}, unused, "-C and --desktop both choose where to run; give one"},
    };
    for (const LineCase& c : cases) {
        // Names the row in a failure message: {"-C", "dir"} shows as "-C dir ".
        std::string shown;
        for (const char* a : c.args) shown += std::string(a) + " ";
        ParsedCommandLine p = parseCommandLine(c.args);
        // Compared for good rows too, where the empty text means that no error may be reported.
        EXPECT_EQ(p.error, c.error) << shown;
        if (!c.error.empty()) continue;
        EXPECT_EQ(p.options.help, c.expected.help) << shown;
        EXPECT_EQ(p.options.version, c.expected.version) << shown;
        EXPECT_EQ(p.options.desktop, c.expected.desktop) << shown;
        EXPECT_EQ(p.options.directory, c.expected.directory) << shown;
    }
}

TEST(UsageText, NamesEveryOptionOnALineOfItsOwn) {
    std::string usage = usageText();
    // The newline and two spaces pin each option to the start of a line, so a joint "  -h, --help"
    // line would fail for both.
    for (const char* line : {"\n  -C DIR ", "\n  --desktop ", "\n  -h ", "\n  --help ", "\n  --version "})
        EXPECT_NE(usage.find(line), std::string::npos) << line;
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(usage.rfind("Usage: vexilo", 0), 0u);
    EXPECT_EQ(usage.back(), '\n');
}

}  // namespace
}  // namespace vexilo
