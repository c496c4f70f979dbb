// The text console: the start-up lines and the failures before graphics mode.
#pragma once

#include <string_view>

namespace vexilo {

// Writes the text and CR LF, unbuffered, to standard output.
void consoleLine(std::string_view text = {});

}  // namespace vexilo
