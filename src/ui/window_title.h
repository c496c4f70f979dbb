// The title of the program's window. The host passes it on only when it
// differs from the one shown, so callers may set it on every pass.
#pragma once

#include <string_view>

namespace vexilo {

inline constexpr std::string_view DefaultWindowTitle = "Vexilo";

void setWindowTitle(std::string_view title);

}  // namespace vexilo
