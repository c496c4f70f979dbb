// Reading VEXILO.CFG into the icon directory.
#pragma once

#include <string_view>

#include "dos/short_string.h"

namespace vexilo {

// The icon directory that the configuration text gives, completed
// (backslash appended, first doubled backslash reduced).
ShortString iconDirFromConfig(std::string_view fileContent);

}  // namespace vexilo
