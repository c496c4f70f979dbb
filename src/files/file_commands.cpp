// Save, Export, Load and List. A file that cannot be written costs one beep
// and nothing else: the library and every old file stay as they were, those
// of a whole Save series included; the words of ui/not_done.h say why.
// Errors of the work file still end the program.
#include "files/file_commands.h"

#include <array>
#include <string_view>

#include "files/file_list.h"
#include "files/icon_file.h"
#include "files/prompt.h"
#include "library/command_state.h"
#include "library/icon_record.h"
#include "library/work_file.h"
#include "ui/graph/graph.h"
#include "ui/not_done.h"
#include "ui/viewport.h"
#include "ui/widgets.h"

namespace vexilo {
namespace {

constexpr int32_t IconsPerFile = 60;

// Icons that Load writes to the work file in one go.
constexpr int32_t LoadBlockIcons = 256;
std::array<IconRecord, LoadBlockIcons> loadBlock;

// Whatever cuts a command short (a work-file error, a close request during
// a beep) must not leave a temporary file or an open handle behind.
struct IconFileGuard {
    IconFileGuard() { beginIconFileCommand(); }
    ~IconFileGuard() { releaseIconFile(); }
};

void showProgress(std::string_view verb) {
    ClearViewPort();
    OutTextXY(1, 1, ShortString(verb) + fileName + "...");
}

bool beginFile() {
    if (!startIconFile()) return false;
    showProgress("SAVING ");
    return true;
}

}  // namespace

ShortString numberedFileName(const ShortString& name, int32_t number) {
    std::string_view text = name;
    ShortString digits = numberText(number);
    std::size_t at = 0;
    std::size_t replaced = 1;
    if (text.size() >= 5) {
        at = text.size() - 5;  // the fifth character from the end
    } else {
        // Too short for that place: the number goes before the extension.
        std::size_t dot = text.rfind('.');
        at = dot == std::string_view::npos ? text.size() : dot;
        replaced = 0;
    }
    ShortString result(text.substr(0, at));
    result += digits;
    result += text.substr(at + replaced);
    return result;
}

namespace {

// The names of a Save series. With numbering, the digit goes into the typed
// name first; when the text \.ico is still there after that, the first
// file gets the default name and the later ones are numbered in it. The
// untouched prompt gets the default name before numbering, so that its
// series is not named after the icon directory.
class SeriesNames {
public:
    explicit SeriesNames(bool numbered) : numbered_(numbered), base_(fileName) {
        const ShortString defaultName = iconDir + "Vexilo.ico";
        if (fileName == iconDir + ".ico") {
            base_ = defaultName;
        } else if (nameOf(1).view().find("\\.ico") != std::string_view::npos) {
            base_ = defaultName;
            firstUnnumbered_ = true;
        }
    }
    ShortString nameOf(int32_t file) const {
        if (!numbered_ || (file == 1 && firstUnnumbered_)) return base_;
        return numberedFileName(base_, file);
    }

private:
    bool numbered_;
    ShortString base_;
    bool firstUnnumbered_ = false;
};

}  // namespace

After saveLibrary() {
    promptFileName("Save what icon file? ");
    IconFileGuard guard;
    const SeriesNames names(iconCount() > IconsPerFile - 1);

    // Each name is checked as its file is begun, and every file is put in
    // place only at the end: a name that cannot be written, like any other
    // failure, leaves every existing file as it was.
    fileName = names.nameOf(1);
    bool ok = beginFile();
    int32_t written = 1;
    for (int32_t n = 1; ok && n <= iconCount(); ++n) {
        readIcon(n);
        if (recordBuffer.deleted != 0) continue;
        if (written % IconsPerFile == 0) {
            fileName = names.nameOf(1 + written / IconsPerFile);
            ok = beginFile();  // whose leading record is the icon just read
            if (!ok) break;
        }
        ok = appendToIconFile();
        ++written;
    }
    if (ok) ok = commitIconFiles();
    if (ok) {
        markLibrarySaved();
    } else {
        tellNotDone(NotDone::Save, lastIconFileFailure().file, lastIconFileFailure().error);
        beep();
    }

    ClearViewPort();
    useFullScreen();
    commandKey = RedrawAllKey;
    return After::RedrawAll;
}

void exportIcon(int32_t n) {
    if (!iconExists(n)) return;
    drawFileList(1);
    promptFileName("Save icon under what name? ");
    IconFileGuard guard;
    bool ok = beginFile();
    if (ok) {
        readIcon(n);  // a deleted icon is exported all the same
        ok = appendToIconFile() && commitIconFiles();
    }
    if (!ok) {
        tellNotDone(NotDone::Export, lastIconFileFailure().file, lastIconFileFailure().error);
        beep();
    }
    useFullScreen();
    ClearViewPort();
}

void loadIconFile() {
    drawFileList(2);
    promptFileName("Load what icon file? ");
    IconFileGuard guard;
    if (!openIconFileForReading()) {
        tellNotDone(NotDone::Load, lastIconFileFailure().file, lastIconFileFailure().error);
        beep();
    } else {
        showProgress("READING ");
        // The icons reach the work file a block at a time; each still passes
        // through recordBuffer, which ends as the last one read.
        int32_t pending = 0;
        for (int32_t n = 1; n <= iconFileIcons(); ++n) {
            readIconFileIcon(n);
            recordBuffer.deleted = 0;
            loadBlock[static_cast<std::size_t>(pending++)] = recordBuffer;
            if (pending == LoadBlockIcons) {
                appendIcons(loadBlock.data(), pending);
                pending = 0;
            }
        }
        appendIcons(loadBlock.data(), pending);
        closeIconFile();
    }
    useFullScreen();
    ClearViewPort();
}

void listIconFiles() {
    int y = drawFileList(1);
    OutTextXY(0, y + 2 * (TextHeight("j") + 2), "Press any key return to icons...");
    waitKey();
    ClearViewPort();
}

}  // namespace vexilo
