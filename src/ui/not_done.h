// The one place that puts into words what the program did not do, and why.
// Every outcome that the design marks with a warning beep alone (a Save or
// an Export that cannot write, a Load of a file that cannot be opened, Add
// blank on a full library, nothing to undo or redo, a file list longer than
// the screen) is told here too: one line on standard error, and a note in
// the window title until the next command. The designed screens stay as
// they are; the caller still beeps.
#pragma once

#include <cstdint>
#include <string_view>

#include "dos/short_string.h"

namespace vexilo {

enum class NotDone : uint8_t {
    Save,         // file, error: nothing was saved
    Export,       // file, error: nothing was exported
    Load,         // file, error: nothing was loaded
    AddBlank,     // the library holds the most icons Add blank may reach
    Undo,         // nothing to undo
    Redo,         // nothing to redo
    ListCut,      // file: the pattern listed; more names than the screen shows
};

// Errors that are no errno: the name is that of the work file itself, or
// of the mark of a saved library beside it.
inline constexpr int WorkFileNameError = -1;
inline constexpr int SavedMarkNameError = -2;

struct NotDoneWords {
    std::string_view line;  // for standard error, without the program's name;
                            // valid until the next call
    ShortString title;      // the note in the window title
};

// file: the host name the user gave (shown whole on the line, by its last
// part in the title); error: an errno, WorkFileNameError or
// SavedMarkNameError.
NotDoneWords notDoneWords(NotDone what, std::string_view file = {}, int error = 0);

// Writes the line ("vexilo: " first) and shows the note in the title.
void tellNotDone(NotDone what, std::string_view file = {}, int error = 0);

}  // namespace vexilo
