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

}  // namespace vexilo
