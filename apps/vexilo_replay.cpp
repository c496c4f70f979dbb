// vexilo-replay [--check] [--overwrite] [--tones FILE] SCRIPT: the program
// driven by a script, headless.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "host/close_signals.h"
#include "host/script_host.h"
#include "shell/program.h"
#include "shell/workspace_manifest.h"

namespace {

constexpr int ExitUsage = 64;     // as sysexits' EX_USAGE
constexpr int ExitDataErr = 65;   // EX_DATAERR: a check of the script failed
constexpr int ExitSoftware = 70;  // EX_SOFTWARE: an internal failure
constexpr int ExitIoError = 74;   // EX_IOERR: an output of the tool was lost

constexpr const char* UsageLine = "usage: vexilo-replay [--check] [--overwrite] [--tones FILE] SCRIPT\n";

int usage() {
    std::fputs(UsageLine, stderr);
    return ExitUsage;
}

int help() {
    std::fputs(UsageLine, stdout);
    std::fputs("Runs Vexilo without a window on a script of keys, mouse steps and snapshots.\n\n"
               "  --check       refuse a recording made in another workspace than this one\n"
               "  --overwrite   let a snapshot replace a file that exists\n"
               "  --tones FILE  write the tones the program sounded to FILE\n"
               "  -h, --help    print this help and exit\n"
               "  --version     print the version and exit\n\n"
               "Exit status: the program's own, 64 for a wrong command line or script,\n"
               "65 for a failed check, 74 for an output that was lost; see vexilo-replay(1).\n",
               stdout);
    return 0;
}

// The workspace lines of a recording's leading comments ("# file ...",
// "# dir ...", "# other ..."); false when it has none.
bool readManifest(std::string_view script, std::vector<std::string>& lines) {
    bool any = false;
    while (!script.empty()) {
        const size_t end = std::min(script.find('\n'), script.size());
        const std::string_view line = script.substr(0, end);
        script.remove_prefix(std::min(end + 1, script.size()));
        if (line.empty() || line[0] != '#') break;
        for (std::string_view kind : {"# file ", "# dir ", "# other "})
            if (line.starts_with(kind)) {
                lines.emplace_back(line.substr(2));
                any = true;
            }
        if (line == "# end of workspace") break;
    }
    return any;
}

// Whether the current directory is the workspace the recording began in.
int checkWorkspace(const std::string& scriptPath, std::string_view script) {
    std::vector<std::string> manifest;
    if (!readManifest(script, manifest)) {
        std::fprintf(stderr, "vexilo-replay: %s: no workspace in its first lines: not a recording\n",
                     scriptPath.c_str());
        return ExitDataErr;
    }
    const std::vector<std::string> differences = vexilo::workspaceDifferences(manifest, scriptPath);
    for (const std::string& d : differences)
        std::fprintf(stderr, "vexilo-replay: %s: this workspace differs: %s\n", scriptPath.c_str(), d.c_str());
    return differences.empty() ? 0 : ExitDataErr;
}

}  // namespace

int main(int argc, char** argv) {
    // A write beyond the file-size limit (ulimit -f) fails with EFBIG and
    // ends as the runtime error it is, instead of killing the process.
    std::signal(SIGXFSZ, SIG_IGN);
    std::string tonesPath;
    std::string scriptPath;
    bool haveTones = false;
    bool check = false;
    bool overwrite = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--check") {
            if (check) return usage();
            check = true;
        } else if (arg == "--overwrite") {
            if (overwrite) return usage();
            overwrite = true;
        } else if (arg == "--help" || arg == "-h") {
            return help();
        } else if (arg == "--version") {
            std::fputs("vexilo-replay 1.1\n", stdout);
            return 0;
        } else if (arg == "--tones") {
            if (haveTones || i + 1 >= argc) return usage();
            haveTones = true;
            tonesPath = argv[++i];
        } else if (arg.starts_with("-") && arg != "-") {
            return usage();
        } else if (scriptPath.empty()) {
            scriptPath = arg;
        } else {
            return usage();
        }
    }
    if (scriptPath.empty() || (haveTones && tonesPath.empty())) return usage();

    try {
        // One reading for the check of the workspace and for the run.
        const std::string script = vexilo::readScriptFile(scriptPath);
        vexilo::ScriptHost host(vexilo::ScriptHost::Text{script},
                                {.rules = {vexilo::programWorkFileName()}, .overwriteSnapshots = overwrite});
        if (check) {
            // What the run will write, before anything else happens.
            for (const vexilo::ScriptHost::Snapshot& snap : host.snapSteps())
                std::fprintf(stderr, "vexilo-replay: %s:%d: writes snapshot %s\n", scriptPath.c_str(), snap.line,
                             snap.name.c_str());
            if (host.snapSteps().empty())
                std::fprintf(stderr, "vexilo-replay: %s: writes no snapshot\n", scriptPath.c_str());
            if (int refused = checkWorkspace(scriptPath, script)) return refused;
        }
        vexilo::installCloseSignalHandlers();
        int code = vexilo::runProgram(host);
        if (host.strayLine() != 0) {
            std::fprintf(stderr,
                         "vexilo-replay: %s:%d: the program waited before the poll this step is for: "
                         "the script was made in another workspace or by another version\n",
                         scriptPath.c_str(), host.strayLine());
            return ExitDataErr;
        }

        // The program's own result comes first; a lost output of the tool
        // turns a success into a failure, never the other way round.
        bool lost = false;
        for (const vexilo::ScriptHost::Snapshot& snap : host.failedSnapshots()) {
            std::fprintf(stderr, "vexilo-replay: %s:%d: cannot write snapshot %s: %s\n", scriptPath.c_str(), snap.line,
                         snap.name.c_str(), snap.problem.c_str());
            lost = true;
        }
        if (haveTones && !host.writeToneLog(tonesPath)) {
            std::fprintf(stderr, "vexilo-replay: cannot write tone log %s\n", tonesPath.c_str());
            lost = true;
        }
        bool mismatched = false;
        for (const vexilo::ScriptHost::TitleMismatch& m : host.titleMismatches()) {
            std::fprintf(stderr, "vexilo-replay: %s:%d: the title is \"%s\", not \"%s\"\n", scriptPath.c_str(), m.line,
                         m.actual.c_str(), m.expected.c_str());
            mismatched = true;
        }
        if (code != 0) return code;
        if (lost) return ExitIoError;
        return mismatched ? ExitDataErr : 0;
    } catch (const vexilo::ScriptError& e) {
        if (e.line == 0)
            std::fprintf(stderr, "vexilo-replay: %s: %s\n", scriptPath.c_str(), e.message.c_str());
        else
            std::fprintf(stderr, "vexilo-replay: %s:%d: %s\n", scriptPath.c_str(), e.line, e.message.c_str());
        return ExitUsage;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vexilo-replay: %s\n", e.what());
        return ExitSoftware;
    }
}
