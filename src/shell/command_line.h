// The command line of vexilo: Unix-style options before the program runs.
// With no arguments nothing is set and the program is exactly as it was.
#pragma once

#include <span>
#include <string>

namespace vexilo {

inline constexpr int ExitUsage = 64;  // EX_USAGE

struct CommandLine {
    bool help = false;
    bool version = false;
    bool desktop = false;    // run in the per-user workspace
    std::string directory;   // -C: run there; empty = the current directory
    std::string record;      // --record: the session's script, relative to where it runs
};

struct ParsedCommandLine {
    CommandLine options;
    std::string error;  // one line, without "vexilo: "; empty when the line is good
};

// args excludes the program name.
ParsedCommandLine parseCommandLine(std::span<const char* const> args);

// The usage text, generated from the option table, ending in a newline.
std::string usageText();

inline constexpr const char* VersionText = "vexilo 1.1\n";

}  // namespace vexilo
