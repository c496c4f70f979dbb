#include "files/prompt.h"

#include "files/icon_file.h"
#include "library/command_state.h"
#include "ui/crt.h"
#include "ui/graph/graph.h"

namespace vexilo {

namespace {
constexpr uint8_t EnterKey = 13;
constexpr uint8_t BackspaceKey = 8;
}  // namespace

void promptFileName(std::string_view promptText) {
    SetViewPort(0, 421, GetMaxX(), GetMaxY(), true);
    fileName = iconDir;
    do {
        ClearViewPort();
        OutTextXY(1, 1, ShortString(promptText) + fileName);
        commandKey = ReadKey();
        if (commandKey == 0) {
            extendedKey = ReadKey();
        } else if (commandKey >= 32 && commandKey <= 126) {
            fileName.push_back(static_cast<char>(commandKey));
        } else if (commandKey == BackspaceKey) {
            fileName.pop_back();
        }
    } while (commandKey != EnterKey);
    if (fileName.view().find('.') == std::string_view::npos) fileName += ".ico";
}

}  // namespace vexilo
