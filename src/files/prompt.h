// The prompt line on the bottom panel where a file name is typed.
#pragma once

#include <string_view>

namespace vexilo {

// Edits fileName on the bottom panel, starting from iconDir, until Enter;
// appends ".ico" when the name has no '.' at all. Returns with the bottom
// panel as viewport and commandKey 13.
void promptFileName(std::string_view promptText);

}  // namespace vexilo
