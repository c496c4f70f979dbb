// The whole program on a generated workspace and a generated script. The
// input's first bytes make the icon directory (icon files of any size, a
// directory named like one, a recovery file already there), the rest a
// script of keys, clicks, drags and holds on both screens; its end is a close
// request. Whatever the user does:
//   - at every step the work file holds whole records flagged 0 or 1;
//   - the run ends with exit 0, the banner alone on standard output, no
//     work file and no temporary file;
//   - every icon file the program wrote is whole records, a leading one
//     included;
//   - a close request keeps the library: at most one new recovery file,
//     named on standard error, holding a blank leading record and exactly
//     the live icons that the work file held at the end.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "dos/safe_file.h"
#include "host/script_host.h"
#include "library/icon_record.h"
#include "shell/program.h"
#include "support/temp_dir.h"
#include "absolute_artifacts.h"
#include "ui/graph/graph.h"

namespace {

namespace fs = std::filesystem;
using namespace vexilo;

constexpr const char* WorkFile = "TempSprt.A#$";
constexpr int WorkRecord = 901;
constexpr int IconRecordSize = 900;
constexpr std::size_t MaxSteps = 160;
const std::string bannerLines = "\r\n\r\n\r\nVexilo, version 1.1\r\nIcon Manager/Editor\r\n\r\n";

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeAll(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) std::abort();
}

// The input, read a byte at a time; 0 once it is used up.
class Bytes {
public:
    Bytes(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return at_ >= size_; }
    uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }

private:
    const uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// The icon directory ICONS: up to four files A.ICO .. D.ICO of a few records
// (the last one possibly partial) with bytes of any value, sometimes a
// directory E.ICO and a RECOVER1.ico already there. Returns the files made.
std::map<std::string, std::string> makeIconDirectory(Bytes& in) {
    std::map<std::string, std::string> made;
    fs::create_directory("ICONS");
    const uint8_t shape = in.next();
    const int files = shape % 5;
    for (int f = 0; f < files; ++f) {
        const uint8_t length = in.next();
        const uint8_t seed = in.next();
        std::size_t size = static_cast<std::size_t>(length % 8) * IconRecordSize;
        if (length & 0x80) size += length % 97;  // a partial record at the end
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<char>(seed & 0x40 ? (seed + i / IconRecordSize) % 17 : (seed * 31 + i) % 256);
        const std::string name = std::string(1, static_cast<char>('A' + f)) + ".ICO";
        writeAll(fs::path("ICONS") / name, bytes);
        made["ICONS/" + name] = bytes;
    }
    if (shape & 0x10) fs::create_directory("ICONS/E.ICO");
    if (shape & 0x20) {
        const std::string bytes(2 * IconRecordSize, '\x03');
        writeAll("ICONS/RECOVER1.ico", bytes);
        made["ICONS/RECOVER1.ico"] = bytes;
    }
    return made;
}

// Names typed on the prompt line, after the icon directory it starts from.
const char* const Names[] = {"A", "B", "C", "D", "E", "NEW", "LIB1", "X.DAT", "SUB\\.ico"};

void addClick(std::string& script, int x, int y, bool right) {
    script += "click " + std::to_string(x) + " " + std::to_string(y) + (right ? " right\n" : "\n");
}

// One step of the script for each few bytes: main-screen commands and
// clicks, prompt keys, and the editor's grid, palette and buttons.
std::string makeScript(Bytes& in) {
    std::string script;
    for (std::size_t steps = 0; steps < MaxSteps && !in.empty(); ++steps) {
        const uint8_t op = in.next();
        const uint8_t a = in.next();
        switch (op % 16) {
            case 0: case 1:
                script += std::string("key ") + "LSFXERDUCA"[a % 10] + "\n";
                break;
            case 2: script += "key Enter\n"; break;
            case 3: script += a & 1 ? "key Backspace\n" : "key Esc\n"; break;
            case 4: script += std::string("key ") + Names[a % std::size(Names)] + "\n"; break;
            case 5: addClick(script, 1 + a * 630 / 256, 1 + in.next() * 390 / 256, op & 0x20); break;
            case 6: addClick(script, 50 * (a % 11) + 10, 430, op & 0x20); break;
            case 7: addClick(script, 30 + a * 300 / 256, 60 + in.next() * 300 / 256, op & 0x20); break;
            case 8: addClick(script, 5 + (a % 17) * 25 + 10, 385, op & 0x20); break;
            case 9: addClick(script, 405, 71 + (a % 7) * 10, op & 0x20); break;
            case 10:
                script += "move " + std::to_string(a * 640 / 256) + " " + std::to_string(in.next() * 480 / 256) + "\n";
                break;
            case 11: script += a & 1 ? "press right\n" : "press left\n"; break;
            case 12: script += a & 1 ? "release right\n" : "release left\n"; break;
            case 13: script += "hold " + std::to_string(1 + a * 5) + "\n"; break;
            case 14: script += a & 1 ? "key F1\n" : "key code 255\n"; break;
            case 15:
                // Quit now and then; otherwise a key that is no command.
                script += a == 0 ? "key q\n" : "key z\n";
                break;
        }
    }
    return script;
}

// Checks the work file whenever a step has been applied, and keeps its last
// state for the end.
class CheckingHost : public ScriptHost {
public:
    explicit CheckingHost(const std::string& script) : ScriptHost(ScriptHost::Text{script}) {}
    void wait(const Frame& frame, int maxMs) override {
        // After each step, and at every wait once the last one is taken (a
        // hold at the end goes on acting).
        if ((stepsLeft() != lastStepsLeft_ || stepsLeft() == 0) && fs::exists(WorkFile)) {
            lastStepsLeft_ = stepsLeft();
            lastWorkFile = readAll(WorkFile);
            if (lastWorkFile.size() % WorkRecord != 0) std::abort();
            for (std::size_t r = WorkRecord - 1; r < lastWorkFile.size(); r += WorkRecord)
                if (lastWorkFile[r] != 0 && lastWorkFile[r] != 1) std::abort();
        }
        ScriptHost::wait(frame, maxMs);
    }
    std::string lastWorkFile;

private:
    std::size_t lastStepsLeft_ = SIZE_MAX;
};

// Runs the program with standard output and error going to files.
int runCaptured(CheckingHost& host, std::string& out, std::string& err) {
    std::fflush(stdout);
    std::fflush(stderr);
    const int savedOut = ::dup(1), savedErr = ::dup(2);
    const int outFd = ::open("../stdout", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int errFd = ::open("../stderr", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (savedOut < 0 || savedErr < 0 || outFd < 0 || errFd < 0) std::abort();
    ::dup2(outFd, 1);
    ::dup2(errFd, 2);
    ::close(outFd);
    ::close(errFd);
    const int code = runProgram(host);
    ::dup2(savedOut, 1);
    ::dup2(savedErr, 2);
    ::close(savedOut);
    ::close(savedErr);
    out = readAll("../stdout");
    err = readAll("../stderr");
    return code;
}

// The words beside a beep that means something was not done (ui/not_done.h);
// every other line is one of the recovery's.
std::string withoutNotSavedLines(const std::string& err) {
    std::string kept;
    for (std::size_t at = 0; at < err.size();) {
        std::size_t end = err.find('\n', at);
        end = end == std::string::npos ? err.size() : end + 1;
        const std::string line = err.substr(at, end - at);
        bool notDone = false;
        for (const char* what : {"Save: ", "Export: ", "Load: ", "Add blank: ", "Undo: ", "Redo: ", "List: "})
            notDone = notDone || line.starts_with(std::string("vexilo: ") + what);
        if (!notDone) kept += line;
        at = end;
    }
    return kept;
}

bool isRecoveryName(const std::string& name) {
    return name.starts_with("ICONS/RECOVER") && name.ends_with(".ico");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    vexilo::fuzz::makeArtifactPrefixAbsolute(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // Made once for all inputs, removed at exit. The program's own output of
    // a failing input stays in its files stdout and stderr.
    static const vexilo::testing::TempDir workspace("fuzz-program");
    static bool announced = false;
    if (!announced) {
        announced = true;
        std::fprintf(stderr, "fuzz_program: the program's output goes to %s/stdout and stderr\n",
                     workspace.path().c_str());
    }
    const fs::path ws = workspace / "ws";
    fs::remove_all(ws);
    fs::create_directory(ws);
    const vexilo::testing::ScopedChdir inWorkspace(ws);
    writeAll("VEXILO.CFG", "PATH=ICONS\r\n");

    Bytes in(data, size);
    const std::map<std::string, std::string> before = makeIconDirectory(in);
    CheckingHost host(makeScript(in));
    graph::reset();
    makeBlank(recordBuffer);  // as at a program's start
    std::string out, err;
    const int code = runCaptured(host, out, err);

    if (code != 0 || out != bannerLines) std::abort();
    if (fs::exists(fs::symlink_status(WorkFile))) std::abort();
    if (fs::exists(fs::symlink_status("TempSprt.SV$"))) std::abort();  // the saved mark goes with the work file
    std::string recovery;
    for (const fs::path& dir : {fs::path("."), fs::path("ICONS")}) {
        for (const auto& entry : fs::directory_iterator(dir)) {
            const std::string leaf = entry.path().filename().string();
            if (vexilo::isTemporaryName(leaf)) std::abort();  // a safe write's temporary file left behind
            if (dir == "." || entry.is_directory()) continue;
            const std::string name = "ICONS/" + leaf;
            const auto old = before.find(name);
            if (old != before.end() && readAll(entry.path()) == old->second) continue;
            const auto bytes = fs::file_size(entry.path());
            if (bytes % IconRecordSize != 0 || bytes < IconRecordSize) std::abort();
            if (old == before.end() && isRecoveryName(name)) {
                if (!recovery.empty()) std::abort();  // one close request, one recovery file
                recovery = name;
            }
        }
    }
    err = withoutNotSavedLines(err);
    if (recovery.empty()) {
        if (!err.empty()) std::abort();
    } else {
        if (err != "vexilo: unsaved icons kept in " + recovery + "\n") std::abort();
        std::string expected(IconRecordSize, static_cast<char>(ClearPixel));
        const std::string& work = host.lastWorkFile;
        for (std::size_t r = 0; r + WorkRecord <= work.size(); r += WorkRecord)
            if (work[r + IconRecordSize] == 0) expected += work.substr(r, IconRecordSize);
        if (readAll(recovery) != expected) std::abort();
    }
    return 0;
}
