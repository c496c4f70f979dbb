// The icon directory (set once at start-up) and the name typed on the prompt line.
#include "files/icon_file.h"

namespace vexilo {

ShortString iconDir;
ShortString fileName;

}  // namespace vexilo
