#include "files/icon_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <optional>
#include <span>
#include <string>

#include "dos/paths.h"
#include "files/icon_file_io.h"
#include "library/icon_record.h"
#include "library/work_file.h"
#include "ui/not_done.h"

namespace vexilo {
namespace {

// Never used for reading and writing at once: one command at a time has it.
// The writer is made in place when first used, and again after a reset.
std::optional<IconFileWriter> writerSlot;
IconFileReader reader;

IconFileWriter& writer() {
    if (!writerSlot) writerSlot.emplace();
    return *writerSlot;
}

// The names of the command that runs.
std::optional<PathResolver> names;
std::optional<struct stat> workFile;  // engaged once looked up in this command
bool workFileFound = false;

PathResolver& resolver() {
    if (!names) names.emplace();
    return *names;
}

// Whether a target is the work file: replacing that name would hand the
// saved icons to the erase at Quit (and the next Clear).
bool isWorkFile(const WriteTarget& target) {
    if (!target.exists) return false;
    if (!workFile) {
        workFile.emplace();
        // The work file normally has its exact name in the current directory.
        workFileFound = stat(workFileName, &*workFile) == 0 ||
                        stat(resolver().hostPath(workFileName).c_str(), &*workFile) == 0;
    }
    return workFileFound && workFile->st_dev == target.device && workFile->st_ino == target.inode;
}

// Whether a target is the saved mark's name in the current directory, there
// or not yet: the next whole Save's mark would replace the icons written there.
bool isSavedMark(const WriteTarget& target) {
    const std::size_t slash = target.path.rfind('/');
    const std::string leaf = slash == std::string::npos ? target.path : target.path.substr(slash + 1);
    if (leaf != savedMarkFileName) return false;
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : target.path.substr(0, slash);
    struct stat here {}, there {};
    return stat(".", &here) == 0 && stat(dir.c_str(), &there) == 0 && here.st_dev == there.st_dev &&
           here.st_ino == there.st_ino;
}

std::span<const uint8_t, IconBytes> bufferPixels() { return std::span<const uint8_t, IconBytes>(recordBuffer.pixels.bytes); }

// The names of the files this command planned, as typed: the first, the
// last and how many.
std::string firstPlanned, lastPlanned;
std::size_t plannedCount = 0;
IconFileFailure failure;

bool failWrite(int error) {
    failure = {lastPlanned, error};
    writer().abandon();
    return false;
}

bool failWrite() { return failWrite(writer().error()); }

// Why a name that could not be opened for reading cannot be: the system's
// reason, a directory, or anything else that is no regular file.
int whyNotReadable(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return errno;
    if (S_ISDIR(st.st_mode)) return EISDIR;
    if (!S_ISREG(st.st_mode)) return EINVAL;
    return ::access(path.c_str(), R_OK) != 0 ? errno : EIO;
}

}  // namespace

void beginIconFileCommand() { releaseIconFile(); }

const IconFileFailure& lastIconFileFailure() { return failure; }

bool planIconFile() {
    lastPlanned = resolver().hostPath(fileName);
    if (plannedCount++ == 0) firstPlanned = lastPlanned;
    if (!writer().plan(lastPlanned)) return failWrite();
    const WriteTarget& target = writer().target(writer().planned() - 1);
    if (isWorkFile(target)) return failWrite(WorkFileNameError);
    if (isSavedMark(target)) return failWrite(SavedMarkNameError);
    return true;
}

bool startIconFile() {
    if (writer().started() == writer().planned() && !planIconFile()) return false;
    return writer().start(bufferPixels()) || failWrite();
}

bool appendToIconFile() { return writer().add(bufferPixels()) || failWrite(); }

bool commitIconFiles() {
    bool ok = writer().commit();
    if (!ok) {
        failure = {firstPlanned, writer().error()};
        if (plannedCount > 1) failure.file += " (and the " + std::to_string(plannedCount - 1) + " files after it)";
    }
    writer().reset();
    return ok;
}


bool openIconFileForReading() {
    closeIconFile();
    const std::string path = resolver().hostPath(fileName);
    errno = 0;
    if (reader.open(path)) return true;
    // The open's own reason (no such file, too many open files, ...); a
    // name that opened but is no regular file has none.
    const int error = errno;
    failure = {path, error != 0 ? error : whyNotReadable(path)};
    return false;
}

int32_t iconFileIcons() { return reader.isOpen() ? reader.icons() : 0; }

void readIconFileIcon(int32_t n) { reader.readIcon(n, std::span<uint8_t, IconBytes>(recordBuffer.pixels.bytes)); }

void closeIconFile() { reader.close(); }

void releaseIconFile() noexcept {
    if (writerSlot) writerSlot->reset();  // drops the unfinished files
    reader.closeQuietly();
    names.reset();
    workFile.reset();
    workFileFound = false;
    firstPlanned.clear();
    lastPlanned.clear();
    plannedCount = 0;
}

void resetIconFiles() noexcept {
    releaseIconFile();
    writerSlot.reset();
    failure = {};
    iconDir = ShortString();
    fileName = ShortString();
}

}  // namespace vexilo
