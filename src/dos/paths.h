// DOS-style path texts resolved on the host file system.
#pragma once

#include <string>
#include <string_view>

namespace vexilo {

// Drive letter dropped, '\' and '/' both separate, a leading separator starts
// at the root, otherwise the current directory; each component matches an
// existing entry without regard to case (exact spelling first); a component
// that does not exist keeps its typed spelling. No length cut.
std::string hostPath(std::string_view dosPath);

}  // namespace vexilo
