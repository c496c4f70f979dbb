#include "files/file_list.h"

#include <algorithm>

#include "dos/find.h"
#include "dos/paths.h"
#include "files/icon_file.h"
#include "ui/graph/graph.h"
#include "ui/not_done.h"
#include "ui/viewport.h"
#include "ui/widgets.h"

namespace vexilo {

int drawFileList(int beepCount) {
    useFullScreen();
    ClearViewPort();
    fileName = iconDir + "*.ICO";
    int x = 0;
    int y = 0;
    // Widths are estimated from "m", not measured: the columns stay aligned.
    const int charWidth = TextWidth("m");
    const int lineHeight = TextHeight("j");
    const int column = charWidth * 20;
    SearchRec rec;
    bool cut = false;  // told once, however many names do not fit
    for (int found = FindFirst(fileName, AnyFile, rec); found == 0; found = FindNext(rec)) {
        const int width = charWidth * static_cast<int>(rec.name.size());
        if (x + width > GetMaxX()) {
            x = 0;
            y += lineHeight + 2;
            if (y > GetMaxY() - lineHeight) {
                if (!cut) tellNotDone(NotDone::ListCut, hostPath(fileName));
                cut = true;
                for (int i = 0; i < beepCount; ++i) beep();
            }
        }
        OutTextXY(x, y, rec.name);
        // A long name takes as many columns as it needs, so that it never
        // runs into the next one.
        x += column * std::max(1, (width + column - 1) / column);
    }
    return y;
}

}  // namespace vexilo
