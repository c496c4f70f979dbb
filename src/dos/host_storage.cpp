#include "dos/host_storage.h"

#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// The page's side, in web/vexilo_page.js. True when this page holds the
// workspace's lock:
EM_ASYNC_JS(int, web_lock_workspace, (), { return (await vexiloPage.workspace.lock()) ? 1 : 0; });
// Resolves once every file is in IndexedDB; false when that failed.
EM_ASYNC_JS(int, web_flush_workspace, (), { return (await vexiloPage.workspace.flush()) ? 1 : 0; });
EM_JS(void, web_unlock_workspace, (), { vexiloPage.workspace.unlock(); });
#endif

namespace vexilo {

#ifdef __EMSCRIPTEN__

// One page is one process: the lock is the workspace's, whichever file asks.
int lockExclusive(int) {
    if (web_lock_workspace()) return 0;
    errno = EWOULDBLOCK;
    return -1;
}

// The page flushes what the program left (the work file erased at Quit)
// before another tab may take the workspace.
void unlockExclusive(int) { web_unlock_workspace(); }

int syncDirectory(int) {
    if (web_flush_workspace()) return 0;
    errno = EIO;
    return -1;
}

#else

int lockExclusive(int fd) { return ::flock(fd, LOCK_EX | LOCK_NB); }
void unlockExclusive(int) {}
int syncDirectory(int fd) { return ::fsync(fd); }

#endif

}  // namespace vexilo
