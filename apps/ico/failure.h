// How a command of the tool ends on bad data or a file error: reported as
// "vexilo-ico: FILE: reason", exit 1.
#pragma once

#include <string>

namespace vexilo {

struct ToolFailure {
    std::string file, reason;
};

std::string errorText(int error);

}  // namespace vexilo
