/*
 * Caches the host name on first use but probes a pid anew on each call.
 */
#include "dos/process_identity.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace vexilo {

const std::string& thisHostName() {
    static const std::string name = [] {
        char buf[HOST_NAME_MAX + 1] = {};
        if (gethostname(buf, sizeof buf - 1) != 0 || buf[0] == '\0') return std::string("localhost");
        std::string s = buf;
        std::replace(s.begin(), s.end(), '/', '_');
        return s;
    }();
    return name;
}

// Signal 0 only probes; EPERM means the process exists, so it is not gone.
bool processGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

}  // namespace vexilo
