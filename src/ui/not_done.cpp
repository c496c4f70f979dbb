/*
 * Turns an outcome, with a file and error code where it has them, into a full line for standard
 * error and a shorter note for the title. tellNotDone gets both from notDoneWords, where compose
 * fills two static buffers, and passes them to diagnosticLine and showTitleNote. For Save, Export
 * and Load, the fixed phrases come from fileOutcome, the line's reason from systemText and the
 * title's from titleReason.
 */
#include "ui/not_done.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "dos/console.h"
#include "ui/window_title.h"

namespace vexilo {

namespace {

// The words are put together in a fixed buffer: no heap in the program's
// logic. A host path is at most PATH_MAX (4096) bytes; a longer line is cut.
class Words {
public:
    Words& operator<<(std::string_view text) {
        // Only what still fits is copied: with 4600 bytes used, a 20-byte text adds its first 8,
        // and a full buffer takes nothing more. The cut counts bytes, so it can split a multi-byte
        // character.
        const std::size_t n = std::min(text.size(), sizeof data_ - length_);
        std::memcpy(data_ + length_, text.data(), n);
        length_ += n;
        return *this;
    }
    std::string_view view() const { return {data_, length_}; }

private:
    char data_[4608];
    std::size_t length_ = 0;
};

// The last part of a host name: what the title has room for.
std::string_view lastPart(std::string_view file) {
    // "icons/BAD.ico" gives "BAD.ico"; a name that ends in a slash gives an empty part.
    const std::size_t slash = file.rfind('/');
    return slash == std::string_view::npos ? file : file.substr(slash + 1);
}

// The two negative codes are this program's own, so they must be caught before strerror. Its text
// may be overwritten by a later strerror call, so callers append the view to a Words at once.
std::string_view systemText(int error) {
    switch (error) {
    case WorkFileNameError: return "it is the work file, which holds the library";
    case SavedMarkNameError: return "it is the mark of a saved library, beside the work file";
    case EINVAL: return "Not a regular file";  // the system's own text says nothing here
    case 0: return "cannot be used";
    default: return std::strerror(error);
    }
}

// Why, as the title says it: a short clause about the file.
void titleReason(Words& w, std::string_view name, int error, bool reading) {
    switch (error) {
    case WorkFileNameError: w << name << " is the work file"; return;
    case SavedMarkNameError: w << name << " is the mark of a saved library"; return;
    case EISDIR: w << name << " is a directory"; return;
    case ENOENT:
        // A file to be written need not exist yet, so on a write ENOENT points at its directory
        // instead.
        if (reading)
            w << name << " does not exist";
        else
            w << "the directory of " << name << " does not exist";
        return;
    case ENOTDIR: w << name << ": a part of its name is no directory"; return;
    case EACCES:
    case EPERM: w << name << (reading ? " may not be read" : " may not be written"); return;
    case EROFS: w << name << " is on a read-only disk"; return;
    case ENOSPC: w << "the disk is full"; return;
    case EDQUOT: w << "the disk quota is used up"; return;
    case EFBIG: w << name << " would be too large"; return;
    case ELOOP: w << name << " is a link that leads nowhere"; return;
    case EINVAL: w << name << " is not a regular file"; return;
    case EIO: w << "the disk reported an error"; return;
    default: {
        const std::string_view text = systemText(error);
        w << name << ": ";
        // The text continues a clause after a colon, so an ASCII capital is lowered: "Bad address"
        // becomes "bad address". The view of the local first is good only because Words copies the
        // byte immediately.
        if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') {
            const char first = static_cast<char>(text[0] - 'A' + 'a');
            w << std::string_view(&first, 1) << text.substr(1);
        } else {
            w << text;
        }
    }
    }
}

struct Outcome {
    std::string_view command;  // the line's first word
    std::string_view nothing;  // what the line ends with
    std::string_view titleStart;
    bool reading;
};

// The three that name a file and why it could not be used.
Outcome fileOutcome(NotDone what) {
    // compose calls this only for Save, Export and Load, so the default case stands for Load.
    switch (what) {
    case NotDone::Save: return {"Save", "nothing was saved", "not saved: ", false};
    case NotDone::Export: return {"Export", "nothing was exported", "not exported: ", false};
    default: return {"Load", "nothing was loaded", "not loaded: ", true};
    }
}

void compose(NotDone what, std::string_view file, int error, Words& line, Words& title) {
    switch (what) {
    case NotDone::Save:
    case NotDone::Export:
    case NotDone::Load: {
        const Outcome o = fileOutcome(what);
        line << o.command << ": " << file << ": " << systemText(error) << " \u2014 " << o.nothing;
        title << o.titleStart;
        titleReason(title, lastPart(file), error, o.reading);
        return;
    }
    case NotDone::AddBlank:
        line << "Add blank: the library holds 32767 icons, the most Add blank makes \u2014 no icon was added";
        title << "not added: the library is full";
        return;
    case NotDone::Undo:
        line << "Undo: nothing to undo";
        title << "nothing to undo";
        return;
    case NotDone::Redo:
        line << "Redo: nothing to redo";
        title << "nothing to redo";
        return;
    case NotDone::ListCut:
        line << "List: " << file << ": more icon files than the screen shows \u2014 the last are not listed";
        title << "not all icon files listed";
        return;
    }
}

}  // namespace

NotDoneWords notDoneWords(NotDone what, std::string_view file, int error) {
    // Static because the returned line is a view that must outlive this call. For the same reason
    // file must not point into an earlier returned line, which is overwritten here.
    static Words line, title;
    line = Words();
    title = Words();
    compose(what, file, error, line, title);
    return {line.view(), ShortString(title.view())};
}

void tellNotDone(NotDone what, std::string_view file, int error) {
    const NotDoneWords words = notDoneWords(what, file, error);
    diagnosticLine(words.line);
    showTitleNote(words.title);
}

}  // namespace vexilo
