// Placeholder until the icon-file commands land.
#include "files/file_commands.h"

namespace vexilo {
void saveLibrary() {}
void exportIcon(int32_t) {}
void loadIconFile() {}
void listIconFiles() {}
}  // namespace vexilo
