// Delete, Undelete, Add blank and Clear.
#pragma once

#include <cstdint>

namespace vexilo {

void deleteIcon(int32_t n);
void undeleteIcon(int32_t n);
void addBlankIcon();
void clearLibrary();

}  // namespace vexilo
