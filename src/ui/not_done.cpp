#include "ui/not_done.h"

#include <cerrno>
#include <cstring>

#include "dos/console.h"
#include "ui/window_title.h"

namespace vexilo {

namespace {

// The last part of a host name: what the title has room for.
std::string_view lastPart(std::string_view file) {
    const std::size_t slash = file.rfind('/');
    return slash == std::string_view::npos ? file : file.substr(slash + 1);
}

std::string systemText(int error) {
    if (error == WorkFileNameError) return "it is the work file, which holds the library";
    if (error == SavedMarkNameError) return "it is the mark of a saved library, beside the work file";
    if (error == 0) return "cannot be used";
    return std::strerror(error);
}

// Why, as the title says it: a short clause about the file.
std::string titleReason(std::string_view name, int error, bool reading) {
    const std::string n(name);
    switch (error) {
    case WorkFileNameError: return n + " is the work file";
    case SavedMarkNameError: return n + " is the mark of a saved library";
    case EISDIR: return n + " is a directory";
    case ENOENT: return reading ? n + " does not exist" : "the directory of " + n + " does not exist";
    case ENOTDIR: return n + ": a part of its name is no directory";
    case EACCES:
    case EPERM: return reading ? n + " may not be read" : n + " may not be written";
    case EROFS: return n + " is on a read-only disk";
    case ENOSPC: return "the disk is full";
    case EDQUOT: return "the disk quota is used up";
    case EFBIG: return n + " would be too large";
    case ELOOP: return n + " is a link that leads nowhere";
    case EINVAL: return n + " is not a regular file";
    case EIO: return "the disk reported an error";
    default: {
        std::string text = systemText(error);
        if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] - 'A' + 'a');
        return n + ": " + text;
    }
    }
}

// The system's text, but for an error that has none of its own.
std::string lineReason(int error) {
    if (error == EINVAL) return "Not a regular file";
    return systemText(error);
}

}  // namespace

NotDoneWords notDoneWords(NotDone what, std::string_view file, int error) {
    const std::string name(file);
    const std::string_view shortName = lastPart(file);
    NotDoneWords words;
    std::string title;
    switch (what) {
    case NotDone::Save:
        words.line = "Save: " + name + ": " + lineReason(error) + " \u2014 nothing was saved";
        title = "not saved: " + titleReason(shortName, error, false);
        break;
    case NotDone::Export:
        words.line = "Export: " + name + ": " + lineReason(error) + " \u2014 nothing was exported";
        title = "not exported: " + titleReason(shortName, error, false);
        break;
    case NotDone::Load:
        words.line = "Load: " + name + ": " + lineReason(error) + " \u2014 nothing was loaded";
        title = "not loaded: " + titleReason(shortName, error, true);
        break;
    case NotDone::AddBlank:
        words.line = "Add blank: the library holds 32767 icons, the most Add blank makes \u2014 no icon was added";
        title = "not added: the library is full";
        break;
    case NotDone::Undo:
        words.line = "Undo: nothing to undo";
        title = "nothing to undo";
        break;
    case NotDone::Redo:
        words.line = "Redo: nothing to redo";
        title = "nothing to redo";
        break;
    case NotDone::ListCut:
        words.line = "List: " + name + ": more icon files than the screen shows \u2014 the last are not listed";
        title = "not all icon files listed";
        break;
    }
    words.title = ShortString(title);
    return words;
}

void tellNotDone(NotDone what, std::string_view file, int error) {
    const NotDoneWords words = notDoneWords(what, file, error);
    diagnosticLine(words.line);
    showTitleNote(words.title);
}

}  // namespace vexilo
