#include "dos/host_storage.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// The page's side, in web/vexilo_page.js. True when this page holds the
// workspace's lock (it takes it before the program starts):
EM_JS(int, web_workspace_locked, (), { return vexiloPage.workspace.locked ? 1 : 0; });
// Resolves once every change is in IndexedDB; false when that failed.
EM_ASYNC_JS(int, web_store_workspace, (), { return (await vexiloPage.workspace.store()) ? 1 : 0; });
EM_JS(void, web_unlock_workspace, (), { vexiloPage.workspace.unlock(); });
#endif

namespace vexilo {

namespace {

ssize_t realWrite(int fd, const void* data, std::size_t size) { return ::write(fd, data, size); }
int realFlushData(int fd) { return ::fdatasync(fd); }

#ifdef __EMSCRIPTEN__
int storeWorkspace() {
    if (web_store_workspace()) return 0;
    errno = EIO;
    return -1;
}
int realFlushDirectory(int) { return storeWorkspace(); }
#else
int realFlushDirectory(int fd) { return ::fsync(fd); }
#endif

int realLink(int fromDir, const char* from, int toDir, const char* to, int flags) {
    return ::linkat(fromDir, from, toDir, to, flags);
}

int realRename(const char* from, const char* to, unsigned flags) {
#ifdef __EMSCRIPTEN__
    if (flags != 0) {
        errno = EINVAL;
        return -1;
    }
    return ::rename(from, to);
#else
    return flags == 0 ? ::rename(from, to) : ::renameat2(AT_FDCWD, from, AT_FDCWD, to, flags);
#endif
}

int realUnlink(const char* path) { return ::unlink(path); }

constexpr StorageCalls realCalls = {realWrite, realFlushData, realFlushDirectory, realLink, realRename, realUnlink};
const StorageCalls* inForce = &realCalls;

}  // namespace

const StorageCalls& storageCalls() { return *inForce; }
const StorageCalls& realStorageCalls() { return realCalls; }
void useStorageCalls(const StorageCalls* calls) { inForce = calls ? calls : &realCalls; }

bool writeAll(int fd, const void* data, std::size_t size, int& error) {
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        errno = 0;
        ssize_t n = storageCalls().write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = errno ? errno : ENOSPC;
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

#ifdef __EMSCRIPTEN__
// Called directly, not through the table: the page's build makes only the
// functions that can wait able to (web/asyncify_functions.py), and a call
// through a pointer there is best avoided.
int syncDirectory(int) { return storeWorkspace(); }
#else
int syncDirectory(int fd) { return storageCalls().flushDirectory(fd); }
#endif

#ifdef __EMSCRIPTEN__

// One page is one process: the lock is the workspace's, whichever file asks.
int lockExclusive(int) {
    if (web_workspace_locked()) return 0;
    errno = EWOULDBLOCK;
    return -1;
}

int lockExclusiveAgain(int) { return 0; }

// The page stores what the program left (the work file erased at Quit)
// before another tab may take the workspace.
void unlockExclusive(int) { web_unlock_workspace(); }

#else

int lockExclusive(int fd) { return ::flock(fd, LOCK_EX | LOCK_NB); }
int lockExclusiveAgain(int fd) { return ::flock(fd, LOCK_EX | LOCK_NB); }
void unlockExclusive(int) {}

#endif

}  // namespace vexilo
