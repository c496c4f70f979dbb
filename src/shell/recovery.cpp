#include "shell/recovery.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "dos/console.h"
#include "dos/paths.h"
#include "dos/runtime_error.h"
#include "dos/safe_file.h"
#include "files/icon_file.h"
#include "files/icon_file_io.h"
#include "library/icon_record.h"
#include "library/work_file.h"

namespace vexilo {

namespace {

// A plain string: iconDir may leave no room for the name in 255 characters.
std::string recoveryName(uint32_t n) { return std::string(iconDir.view()) + "RECOVER" + std::to_string(n) + ".ico"; }

[[noreturn]] void recoveryFailed(const IconFileWriter& out, const std::string& target) {
    int code = out.error() != 0 ? out.error() : EIO;
    throw RuntimeError{code, "write of " + target + ": " + std::strerror(code)};
}

uint32_t firstFreeNumber() {
    PathResolver names;  // one listing of the icon directory for every number tried
    for (uint32_t n = 1;; ++n) {
        struct stat st;
        if (::lstat(names.hostPath(recoveryName(n)).c_str(), &st) != 0) return n;
    }
}

}  // namespace

std::string recoveryFileName() { return recoveryName(firstFreeNumber()); }

int32_t recoverOpenLibrary(std::string* written) {
    IconFileWriter out;
    std::string target;
    int32_t recovered = 0;
    for (int32_t n = 1; n <= iconCount(); ++n) {
        readIcon(n);
        if (recordBuffer.deleted != 0) continue;
        if (recovered == 0) {
            // The file is begun at the first live icon, so a library of
            // deleted icons leaves nothing behind.
            target = hostPath(recoveryFileName());
            if (!out.plan(target) || !out.start()) recoveryFailed(out, target);
        }
        if (!out.add(recordBuffer.pixels.bytes)) recoveryFailed(out, target);
        ++recovered;
    }
    if (recovered > 0) {
        // The name is claimed only now, with the file complete and on disk,
        // and never replaces a file: another recovery into the same icon
        // directory may have taken the first free name meanwhile.
        uint32_t claimedNumber = 0;
        std::string claimed;
        auto nameOf = [&](uint32_t n) {
            claimedNumber = n;
            return hostPath(recoveryName(n));
        };
        if (!out.commitAsNew(nameOf, firstFreeNumber(), claimed)) recoveryFailed(out, target);
        if (written) *written = recoveryName(claimedNumber);
    }
    return recovered;
}

int32_t recoverLeftoverWorkFile(std::string* written, bool announce) {
    // At every start: what killed runs left in the icon directory goes.
    removeStaleTemps(hostPath(iconDir));
    if (!openLeftoverWorkFile()) return 0;
    std::string name;
    int32_t recovered = 0;
    try {
        recovered = recoverOpenLibrary(&name);
    } catch (const RuntimeError&) {
        try {
            closeWorkFile();
        } catch (const RuntimeError&) {
            // The first failure is the one reported.
        }
        makeBlank(recordBuffer);
        throw;
    }
    closeWorkFile();
    // The library starts empty, and so does the buffer's content.
    makeBlank(recordBuffer);
    if (recovered > 0) {
        if (written) *written = name;
        if (announce)
            diagnosticLine("the icons of a left-over work file were recovered to " + hostPath(name) + " (" +
                           std::to_string(recovered) + (recovered == 1 ? " icon)" : " icons)"));
    }
    return recovered;
}

}  // namespace vexilo
