#include "library/library_commands.h"

#include <limits>

#include "library/command_state.h"
#include "library/grid_cell.h"
#include "library/icon_record.h"
#include "library/work_file.h"
#include "ui/graph/graph.h"
#include "ui/not_done.h"
#include "ui/viewport.h"
#include "ui/widgets.h"

namespace vexilo {
namespace {

void setDeleted(int32_t n, uint8_t flag) {
    if (!iconExists(n)) return;
    readIcon(n);
    recordBuffer.deleted = flag;
    writeIcon(n);
    drawCell(n);
}

}  // namespace

void deleteIcon(int32_t n) { setDeleted(n, 1); }
void undeleteIcon(int32_t n) { setDeleted(n, 0); }

void addBlankIcon() {
    // Add blank keeps its limit of 32767 icons, though the selection could
    // name more: a full library refuses with the warning sound.
    if (iconCount() >= std::numeric_limits<int16_t>::max()) {
        tellNotDone(NotDone::AddBlank);
        beep();
        return;
    }
    makeBlank(recordBuffer);
    selectedIcon = iconCount() + 1;
    appendIcon();
    drawCell(selectedIcon);
    if (framedIcon != 0) drawCell(framedIcon);
}

void clearLibrary() {
    useFullScreen();
    ClearViewPort();
    useBottomPanel();
    ClearViewPort();
    OutTextXY(1, 1, "Clearing Icons...");
    closeWorkFile();
    createWorkFile();
    markLibraryChanged();
    ClearViewPort();
    selectedIcon = 1;
}

}  // namespace vexilo
