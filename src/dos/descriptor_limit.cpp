/*
 * Both functions ask the system afresh on each call, keep no state between calls, and fall back to
 * fixed figures instead of reporting failure.
 */
#include "dos/descriptor_limit.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>

#include <cstring>

namespace vexilo {

std::size_t raiseDescriptorLimit() {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1024;
    if (limit.rlim_cur < limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        // The raised value counts only once the system accepts it; after a refusal the old soft
        // limit is returned.
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
    }
    // An unlimited setting becomes 1048576, so callers get a finite count.
    return limit.rlim_cur == RLIM_INFINITY ? static_cast<std::size_t>(1) << 20 : static_cast<std::size_t>(limit.rlim_cur);
}

std::size_t descriptorsInUse() {
    if (DIR* d = ::opendir("/proc/self/fd")) {
        std::size_t open = 0;
        while (const dirent* e = ::readdir(d))
            if (e->d_name[0] != '.') ++open;
        ::closedir(d);
        return open > 0 ? open - 1 : 0;  // the listing's own descriptor
    }
    struct rlimit limit {};
    std::size_t below = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                            ? static_cast<std::size_t>(limit.rlim_cur)
                            : 1024;
    // Bounds the probing to 65536 calls; open descriptors numbered higher go uncounted.
    if (below > 65536) below = 65536;
    std::size_t open = 0;
    for (std::size_t fd = 0; fd < below; ++fd)
        if (::fcntl(static_cast<int>(fd), F_GETFD) != -1) ++open;
    return open;
}

}  // namespace vexilo
