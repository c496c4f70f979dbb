/*
 * Runs a blocking key loop that edits the shared fileName in place, redrawing it before each key.
 */
#include "files/prompt.h"

#include "files/icon_file.h"
#include "host/dos_key_codes.h"
#include "library/command_state.h"
#include "ui/crt.h"
#include "ui/graph/graph.h"
#include "ui/typed_text.h"
#include "ui/viewport.h"

namespace vexilo {

void promptFileName(std::string_view promptText) {
    useBottomPanel();
    TypedTextScope typing;
    fileName = iconDir;
    do {
        // Clearing first removes a character that Backspace took off.
        ClearViewPort();
        OutTextXY(1, 1, ShortString(promptText) + fileName);
        commandKey = ReadKey();
        if (commandKey == DosCode::Extended) {
            // Taken here so the scan code never counts as text: Up sends 0, then 72, which would
            // type 'H'.
            extendedKey = ReadKey();
        } else if (commandKey >= 32 && commandKey <= 126) {
            fileName.push_back(static_cast<char>(commandKey));
        } else if (commandKey == DosCode::Backspace) {
            fileName.pop_back();
        }
    } while (commandKey != DosCode::Enter);
    if (fileName.view().find('.') == std::string_view::npos) fileName += ".ico";
}

}  // namespace vexilo
