#include "files/icon_file.h"

#include <sys/stat.h>

#include <cerrno>

#include <optional>
#include <span>
#include <string>

#include "dos/paths.h"
#include "files/icon_file_io.h"
#include "library/icon_record.h"
#include "library/work_file.h"

namespace vexilo {
namespace {

// Never used for reading and writing at once: one command at a time has it.
IconFileWriter writer;
IconFileReader reader;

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

int lastError = 0;

bool failWrite() {
    lastError = writer.error() ? writer.error() : EINVAL;  // EINVAL: a name of the program's own files
    writer.abandon();
    return false;
}

}  // namespace

void beginIconFileCommand() {
    releaseIconFile();
    lastError = 0;
}

bool planIconFile() {
    if (!writer.plan(resolver().hostPath(fileName))) return failWrite();
    const WriteTarget& target = writer.target(writer.planned() - 1);
    if (isWorkFile(target) || isSavedMark(target)) return failWrite();
    return true;
}

bool startIconFile() {
    if (writer.started() == writer.planned() && !planIconFile()) return false;
    return writer.start(bufferPixels()) || failWrite();
}

bool appendToIconFile() { return writer.add(bufferPixels()) || failWrite(); }

bool commitIconFiles() {
    bool ok = writer.commit();
    lastError = ok ? 0 : writer.error();
    writer.reset();
    return ok;
}

int iconFileError() { return lastError; }

bool openIconFileForReading() {
    closeIconFile();
    return reader.open(resolver().hostPath(fileName));
}

int32_t iconFileSize() { return reader.isOpen() ? reader.records() : 0; }

void readIconFileRecord(int32_t k) { reader.read(k, std::span<uint8_t, IconBytes>(recordBuffer.pixels.bytes)); }

void closeIconFile() { reader.close(); }

void releaseIconFile() noexcept {
    writer.reset();  // drops the unfinished files
    reader.closeQuietly();
    names.reset();
    workFile.reset();
    workFileFound = false;
}

}  // namespace vexilo
