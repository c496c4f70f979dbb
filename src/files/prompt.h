#pragma once

#include <string_view>

namespace vexilo {

// Edits fileName on the bottom panel, starting from iconDir, until Enter;
// appends ".ico" when the name has no '.' at all.
void promptFileName(std::string_view promptText);

}  // namespace vexilo
