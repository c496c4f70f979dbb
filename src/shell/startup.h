// The start-up steps before the command loop. Failures before graphics mode
// are console lines and an exit code, carried to runProgram as ProgramExit.
#pragma once

#include <string_view>

namespace vexilo {

inline constexpr std::string_view configFileName = "VEXILO.CFG";

inline constexpr int ExitNoMouse = 0;
inline constexpr int ExitSetupFailed = 1;
inline constexpr int ExitInvalidPath = 2;

// Ends the program with this exit code; the console lines are already out.
struct ProgramExit {
    int code;
};

void writeBanner();
// Tests the driver and resets it; without a mouse writes the lines and
// throws ProgramExit{ExitNoMouse}.
void requireMouse();
// Writes "name: <graphics error message>" and throws ProgramExit{ExitSetupFailed}.
[[noreturn]] void graphicsSetupError(std::string_view name);
// The five drivers, then the four fonts, in their fixed order.
void registerDriversAndFonts();
// What standard error adds to the line about a missing VEXILO.CFG: how else
// a user may start (the windowed program's options); empty by default.
void setMissingConfigHint(std::string_view hint);
// Sets iconDir from VEXILO.CFG, completed. When the file cannot be opened
// writes the message and throws ProgramExit{ExitSetupFailed}; a read error
// throws RuntimeError.
void readConfiguration();
// Throws ProgramExit{ExitInvalidPath} after the message when iconDir's
// directory does not exist.
void requireIconDir();
// InitGraph (VGA, VGAHi), a black screen and colours 3 and 5 re-programmed.
void enterGraphicsMode();

}  // namespace vexilo
