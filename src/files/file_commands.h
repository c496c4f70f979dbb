// Save, Export, Load and List.
#pragma once

#include <cstdint>

namespace vexilo {

void saveLibrary();
void exportIcon(int32_t n);
void loadIconFile();
void listIconFiles();

}  // namespace vexilo
