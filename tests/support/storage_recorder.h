// Records the file layer's durable calls (dos/host_storage.h) while it lives,
// each with the file it concerns (device and inode, looked up as it happens),
// and passes them on to the real calls.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "dos/host_storage.h"

namespace vexilo::testing {

struct StorageEvent {
    enum Kind { Write, Flush, Link, Rename, FlushDirectory, Unlink } kind;
    std::pair<dev_t, ino_t> file;  // the file written, flushed, linked or renamed; the directory flushed
    std::string name;              // the new name of a link or rename
};

class StorageRecorder {
public:
    StorageRecorder() {
        events_.clear();
        useStorageCalls(&calls_);
    }
    ~StorageRecorder() { useStorageCalls(nullptr); }
    StorageRecorder(const StorageRecorder&) = delete;
    StorageRecorder& operator=(const StorageRecorder&) = delete;

    std::vector<StorageEvent> events() const {
        std::lock_guard<std::mutex> hold(mutex_);
        return events_;
    }

private:
    static std::pair<dev_t, ino_t> of(int fd) {
        struct stat st {};
        ::fstat(fd, &st);
        return {st.st_dev, st.st_ino};
    }
    static std::pair<dev_t, ino_t> of(int dir, const char* path, int flags) {
        struct stat st {};
        if (flags & AT_EMPTY_PATH) return of(dir);
        ::fstatat(dir, path, &st, (flags & AT_SYMLINK_FOLLOW) ? 0 : AT_SYMLINK_NOFOLLOW);
        return {st.st_dev, st.st_ino};
    }
    static void note(StorageEvent::Kind kind, std::pair<dev_t, ino_t> file, std::string name = {}) {
        std::lock_guard<std::mutex> hold(mutex_);
        events_.push_back({kind, file, std::move(name)});
    }

    static ssize_t write(int fd, const void* data, std::size_t size) {
        note(StorageEvent::Write, of(fd));
        return realStorageCalls().write(fd, data, size);
    }
    static int flushData(int fd) {
        note(StorageEvent::Flush, of(fd));
        return realStorageCalls().flushData(fd);
    }
    static int flushDirectory(int fd) {
        note(StorageEvent::FlushDirectory, of(fd));
        return realStorageCalls().flushDirectory(fd);
    }
    static int link(int fromDir, const char* from, int toDir, const char* to, int flags) {
        const auto file = of(fromDir, from, flags);
        int rc = realStorageCalls().link(fromDir, from, toDir, to, flags);
        if (rc == 0) note(StorageEvent::Link, file, to);
        return rc;
    }
    static int rename(const char* from, const char* to, unsigned flags) {
        const auto file = of(AT_FDCWD, from, 0);
        int rc = realStorageCalls().rename(from, to, flags);
        if (rc == 0) note(StorageEvent::Rename, file, to);
        return rc;
    }
    static int unlink(const char* path) {
        const auto file = of(AT_FDCWD, path, 0);
        int rc = realStorageCalls().unlink(path);
        if (rc == 0) note(StorageEvent::Unlink, file, path);
        return rc;
    }

    inline static std::mutex mutex_;
    inline static std::vector<StorageEvent> events_;
    static constexpr StorageCalls calls_ = {write, flushData, flushDirectory, link, rename, unlink};
};

// "" when the events are a safe commit of the files put in place under the
// given final names (a path, or the leaf of one): every write of a file before its flush, every file
// flushed before the first link or rename, each name taken once, and then
// exactly one flush of each directory, after the last; else what is wrong.
inline std::string commitOrderProblem(const std::vector<StorageEvent>& events, const std::vector<std::string>& names,
                                      std::size_t directories = 1) {
    std::vector<std::pair<dev_t, ino_t>> files;
    std::size_t firstPlaced = events.size(), lastPlaced = 0, lastFlush = 0;
    bool placed = false;
    for (const std::string& name : names) {
        std::size_t taken = 0;
        for (std::size_t i = 0; i < events.size(); ++i) {
            const StorageEvent& e = events[i];
            const bool named = e.name == name || (e.name.size() > name.size() && e.name.ends_with("/" + name));
            if ((e.kind == StorageEvent::Link || e.kind == StorageEvent::Rename) && named) {
                ++taken;
                files.push_back(e.file);
            }
        }
        if (taken != 1) return name + " took its name " + std::to_string(taken) + " times";
    }
    for (std::size_t i = 0; i < events.size(); ++i) {
        const StorageEvent& e = events[i];
        if (e.kind == StorageEvent::Link || e.kind == StorageEvent::Rename) {
            firstPlaced = placed ? firstPlaced : i;
            lastPlaced = i;
            placed = true;
        }
    }
    for (const auto& file : files) {
        std::size_t lastWrite = 0, flush = 0;
        bool written = false, flushed = false;
        for (std::size_t i = 0; i < events.size(); ++i) {
            const StorageEvent& e = events[i];
            if (e.file != file) continue;
            if (e.kind == StorageEvent::Write) {
                if (flushed) return "a file written after its flush";
                lastWrite = i;
                written = true;
            } else if (e.kind == StorageEvent::Flush) {
                if (flushed) return "a file flushed twice";
                flush = i;
                flushed = true;
            }
        }
        if (!written) return "a file put in place without a write";
        if (!flushed) return "a file put in place without its flush";
        if (flush < lastWrite) return "a file flushed before its last write";
        lastFlush = std::max(lastFlush, flush);
    }
    if (placed && lastFlush > firstPlaced) return "a file flushed after the first link or rename";
    std::size_t dirFlushes = 0;
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (events[i].kind != StorageEvent::FlushDirectory) continue;
        ++dirFlushes;
        if (i < lastPlaced) return "a directory flushed before the last link or rename";
    }
    if (dirFlushes != directories) return std::to_string(dirFlushes) + " directory flushes";
    return "";
}

}  // namespace vexilo::testing
