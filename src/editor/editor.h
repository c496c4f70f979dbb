// The magnified pixel editor.
#pragma once

#include <cstdint>

namespace vexilo {

void editIcon(int32_t n);

}  // namespace vexilo
