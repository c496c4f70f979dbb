/*
 * Takes the program from the text console to a ready graphics screen, one check per step. A failed
 * check writes its lines to the console and throws ProgramExit, while a failed read or close of
 * the configuration file throws RuntimeError. startAndRun calls the steps in order:
 * readConfiguration sets iconDir, which requireIconDir then tests. runProgram only takes the code
 * from a ProgramExit and closes no display, so the steps that throw it must come before
 * enterGraphicsMode.
 */
#include "shell/startup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "dos/console.h"
#include "dos/find.h"
#include "dos/paths.h"
#include "dos/runtime_error.h"
#include "files/icon_file.h"
#include "shell/config.h"
#include "ui/graph/graph.h"
#include "ui/mouse.h"
#include "ui/palette.h"

namespace vexilo {

namespace {

// isFont tells which of driver and font counts; the other is only value-initialized and must not
// be read.
struct Registration {
    bool isFont;
    BgiDriver driver;
    BgiFont font;
    std::string_view name;
};

constexpr Registration registrations[] = {
    {false, BgiDriver::CGA, {}, "CGA"},
    {false, BgiDriver::EGAVGA, {}, "EGA/VGA"},
    {false, BgiDriver::Herc, {}, "Herc"},
    {false, BgiDriver::ATT, {}, "AT&T"},
    {false, BgiDriver::PC3270, {}, "PC 3270"},
    {true, {}, BgiFont::Gothic, "Gothic"},
    {true, {}, BgiFont::SansSerif, "SansSerif"},
    {true, {}, BgiFont::Small, "Small"},
    {true, {}, BgiFont::Triplex, "Triplex"},
};

[[noreturn]] void configFileError(const char* operation, const std::string& name, int code) {
    throw RuntimeError{code, std::string(operation) + " of " + name + ": " + std::strerror(code)};
}

// Opens the configuration file for reading, or -1. Only a regular file counts:
// a directory or a device of that name cannot be opened as a text file.
int openConfigFile(const std::string& name) {
    // O_NONBLOCK keeps the open from hanging on a FIFO of this name, which has to be opened before
    // fstat can refuse it.
    int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::string missingConfigHint;

// When getcwd fails, the fallback words still read correctly after "not found in" and "in".
std::string currentDirectory() {
    char buffer[4096];
    return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string("the current directory");
}

}  // namespace

void setMissingConfigHint(std::string_view hint) { missingConfigHint = hint; }

void writeBanner() {
    consoleLine();
    consoleLine();
    consoleLine();
    consoleLine("Vexilo, version 1.1");
    consoleLine("Icon Manager/Editor");
    consoleLine();
}

void requireMouse() {
    if (mouseDriverPresent() && mouseReset() != 0) return;
    consoleLine("Where`s the bloomin` mouse?!");
    consoleLine("Mouse Required!!!");
    consoleLine();
    throw ProgramExit{ExitNoMouse};
}

void graphicsSetupError(std::string_view name) {
    std::string line(name);
    line += ": ";
    // GraphResult clears the stored code as it returns it, so it is read once, here, with no other
    // call to it before.
    line += GraphErrorMsg(GraphResult());
    consoleLine(line);
    throw ProgramExit{ExitSetupFailed};
}

void registerDriversAndFonts() {
    for (const Registration& r : registrations) {
        int result = r.isFont ? RegisterBGIfont(r.font) : RegisterBGIdriver(r.driver);
        // Success gives a positive number and failure a negative code: EGAVGA with no display
        // returns grNotDetected, which prints "EGA/VGA: Graphics hardware not detected" and exits
        // with 1.
        if (result < 0) graphicsSetupError(r.name);
    }
}

void readConfiguration() {
    std::string name = hostPath(configFileName);
    int fd = openConfigFile(name);
    if (fd < 0) {
        consoleLine("  SEE DOCS! File ZUV_EDIR.CFG  \"MUST\" reside in the current directory!");
        consoleLine();
        consoleLine();
        // The prescribed line names a file the program never reads.
        std::string line = std::string(configFileName) + " not found in " + currentDirectory();
        if (!missingConfigHint.empty()) line += ": " + missingConfigHint;
        diagnosticLine(line);
        throw ProgramExit{ExitSetupFailed};
    }
    ConfigReader reader;
    // configFileError does not return, so the descriptor is closed first; the error code is
    // already held in code, out of reach of close changing errno.
    if (int code = reader.readFrom(fd)) {
        ::close(fd);
        configFileError("read", name, code);
    }
    if (::close(fd) != 0 && errno != EINTR) configFileError("close", name, errno);
    iconDir = reader.finish();
}

void requireIconDir() {
    SearchRec rec;
    // Only a missing path fails; a directory that exists but holds no matching file passes.
    if (FindFirst(iconDir + "*.*", AnyFile, rec) != DosPathNotFound) return;
    consoleLine("  SEE DOCS! File ZUV_EDIR.CFG contains an invalid path for icon files!");
    consoleLine();
    consoleLine();
    diagnosticLine("the icon directory " + std::string(iconDir.view()) + " named in " + std::string(configFileName) +
                   " in " + currentDirectory() + " does not exist");
    throw ProgramExit{ExitInvalidPath};
}

void enterGraphicsMode() {
    int driver = VGA;
    int mode = VGAHi;
    InitGraph(driver, mode, "");
    ClearViewPort();
    // The palette changes must follow InitGraph, which reloads the default palette.
    for (const PaletteChange& c : StartupPaletteChanges) SetRGBPalette(c.colour, c.value.r, c.value.g, c.value.b);
}

}  // namespace vexilo
