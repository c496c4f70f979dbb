#include "shell/recovery.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "dos/console.h"
#include "dos/paths.h"
#include "dos/record_file.h"
#include "dos/runtime_error.h"
#include "dos/safe_file.h"
#include "files/icon_file.h"
#include "library/icon_record.h"
#include "library/work_file.h"

namespace vexilo {

namespace {

[[noreturn]] void recoveryFailed(const SafeFile& out, const std::string& target) {
    int code = out.error() != 0 ? out.error() : EIO;
    throw RuntimeError{code, "write of " + target + ": " + std::strerror(code)};
}

}  // namespace

std::string recoveryFileName() {
    // A plain string: iconDir may leave no room for the name in 255 characters.
    for (uint32_t n = 1;; ++n) {
        std::string name(iconDir.view());
        name += "RECOVER" + std::to_string(n) + ".ico";
        struct stat st;
        if (::lstat(hostPath(name).c_str(), &st) != 0) return name;
    }
}

int32_t recoverLeftoverWorkFile() {
    RecordFile old;
    if (!old.tryOpen(workFileName, IconRecordBytes, false)) return 0;

    SafeFile out;
    std::string target;
    int32_t recovered = 0;
    int32_t records = old.size();
    for (int32_t k = 0; k < records; ++k) {
        old.seek(k);
        old.read(&recordBuffer);
        if (recordBuffer.deleted != 0) continue;
        if (recovered == 0) {
            // The file is begun at the first live icon, so a library of
            // deleted icons leaves nothing behind.
            target = hostPath(recoveryFileName());
            if (!out.begin(target)) recoveryFailed(out, target);
            IconImage leading;
            leading.bytes.fill(ClearPixel);
            if (!out.write(leading.bytes.data(), IconBytes)) recoveryFailed(out, target);
        }
        if (!out.write(recordBuffer.pixels.bytes.data(), IconBytes)) recoveryFailed(out, target);
        ++recovered;
    }
    if (recovered > 0 && !out.commit()) recoveryFailed(out, target);
    if (recovered > 0)
        diagnosticLine("the icons of a left-over work file were recovered to " + target + " (" +
                       std::to_string(recovered) + (recovered == 1 ? " icon)" : " icons)"));
    old.close();
    // The library starts empty, and so does the buffer's content.
    makeBlank(recordBuffer);
    return recovered;
}

}  // namespace vexilo
