// The text console: the start-up lines and the failures before graphics mode
// on standard output, exactly as prescribed; what the program adds for the
// user's sake goes to standard error.
#pragma once

#include <string_view>

namespace vexilo {

// Writes the text and CR LF, unbuffered, to standard output.
void consoleLine(std::string_view text = {});

// Writes "vexilo: ", the text and LF to standard error.
void diagnosticLine(std::string_view text);

// Also hands every line written to the listener (text without its line
// end, diagnostic for standard error's), for a program whose console nobody
// sees; nullptr stops that.
using ConsoleListener = void (*)(std::string_view text, bool diagnostic);
void listenToConsole(ConsoleListener listener);

}  // namespace vexilo
