// Writing whole files safely, for the program and its tools alike.
//
// A file is written to a temporary file in its target's directory and
// replaces the target only once it is complete and on disk, so a failure or
// a crash leaves each target old or new, never torn. A set of files (a Save
// series) is checked name by name before anything is written, then written,
// flushed in one go and only then put in place: a failure before the renames
// changes no existing file.
//
// What a name may stand for:
// - a symbolic link is written through: its target is replaced and the link
//   stays; a link that leads nowhere (dangling, or a loop) cannot be written,
//   since nothing tells where the user wants the new file;
// - a directory or a special file (device, FIFO, socket) cannot be written;
// - an existing file the user may not write (access(W_OK) fails, or it has no
//   write bit at all) cannot be written, even by root;
// - a replaced file keeps its mode and, where permitted, its owner; a new file
//   gets 0666 & ~umask;
// - a file with several hard links is replaced like any other: its other
//   names keep the old content.
//
// A temporary file has no name (O_TMPFILE) and is held open until it is put
// in place, so a killed run leaves nothing. It is named
// ".vexilo-PID-N-HOST.tmp" where the file system has no unnamed files, for
// the moment of replacing an existing file, and for the files of a set
// beyond the descriptors free when the set began (the limit raised to the
// hard one first, those already open and a few for the writing itself
// counted off); such a name left by a process of this host that no longer
// runs is removed by the next write into its directory or by
// removeStaleTemps.
//
// The order of a commit is fixed: every file written, then each flushed
// (fdatasync; in parallel, from a few threads inside this module, where
// there are many), then each put in place (link or rename), then one flush
// of each directory. In a long series each complete file is written from a
// thread of its own (write_behind.h) while the next one is made. The calls
// go through storageCalls() (host_storage.h).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "dos/write_behind.h"

namespace vexilo {

struct WriteTarget {
    std::string path;  // the host file to create or replace, links followed
    bool exists = false;
    dev_t device = 0;  // of the existing file
    ino_t inode = 0;
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
};

// 0 when hostName can be written, filling target; else why not, as an errno:
// ENOENT (missing directory, dangling link), ENOTDIR, ELOOP, EISDIR, EINVAL
// (a special file, an empty or NUL-carrying name), EACCES, EROFS.
int resolveWriteTarget(const std::string& hostName, WriteTarget& target);

// Removes the temporary files in hostDir left by processes of this host that
// no longer run. Harmless when the directory cannot be read.
void removeStaleTemps(const std::string& hostDir);

// Gives the unnamed (O_TMPFILE) file fd the name path, never replacing a
// file: 0 or an errno (EEXIST when the name is taken).
int linkUnnamed(int fd, const std::string& path);

// Takes the road of named temporary files even where unnamed ones exist, as
// on file systems without them; for tests of that road.
void useNamedTempsOnly(bool on);

// The one place that names temporary files: the next name of this process,
// ".vexilo-PID-N-HOST.tmp", and whether a name (without directory) has that
// form, of any process and host.
std::string nextTemporaryName();
bool isTemporaryName(std::string_view leaf);

// Flushes of a commit: in parallel from at most this many threads (1 flushes
// one after the other, as where threads cannot be had). For measurements.
void setFlushThreads(unsigned threads);
unsigned flushThreads();
// The threads that write the files of a long series while the caller makes
// the next (0: the caller writes each itself). For measurements.
void setWriteThreads(unsigned threads);
unsigned writeThreads();

class SafeFileSet {
public:
    SafeFileSet() = default;
    ~SafeFileSet();  // abandons whatever was not committed
    SafeFileSet(const SafeFileSet&) = delete;
    SafeFileSet& operator=(const SafeFileSet&) = delete;

    // Each returns false on failure and sets error(); after a failure every
    // temporary file of the set is gone and later calls return false until
    // reset().

    // Adds the next file of the set after checking its name; nothing is
    // created yet.
    bool add(const std::string& hostName);
    // Starts the next added file, in the order added; the one before is then
    // complete.
    bool begin();
    bool write(const void* data, std::size_t size);
    // Whether write() only gathers the current file's bytes, to be written
    // from a thread once it is complete: then small writes cost no call.
    bool gathersWrites() const {
#ifdef __EMSCRIPTEN__
        return false;  // the page has no threads
#else
        return buffering_;
#endif
    }
    // Every added file written: flushes them all, puts each in its place and
    // flushes their directories. False when any step fails; a failure before
    // the renames has changed no target.
    bool commit();
    // For a set of one file, instead of commit: puts it under the first of
    // nameOf(first), nameOf(first + 1), ... that does not exist, in the
    // directory of the added name, never replacing a file, and returns that
    // name in claimed.
    bool commitAsNew(const std::function<std::string(uint32_t)>& nameOf, uint32_t first, std::string& claimed);
    // For a set of one file, instead of commit: puts it under its added name
    // only while no file has that name (EEXIST otherwise), never replacing one.
    bool commitNew();
    void abandon();
    void reset();  // abandon, and ready for a new set
    // For sets into a directory of very many files (one file per icon, a
    // set after another): each name is looked up instead of the directory's
    // listing being kept, so that memory does not grow with the directory.
    // Lasts across reset().
    void lookUpEachName() { lookUpEachName_ = true; }

    int error() const { return error_; }  // errno of the failure, 0 if none
    std::size_t size() const { return entries_.size(); }
    std::size_t begun() const { return next_; }
    const WriteTarget& target(std::size_t i) const { return entries_[i].target; }

private:
    struct Entry {
        WriteTarget target;
        std::string dir;   // of target.path
        std::string temp;  // host path of its named temporary file, once it has one
        int fd = -1;       // its unnamed temporary file, held open once complete
    };
    // What one scan of a directory found, for the names of the set in it.
    struct Directory {
        int check = 0;  // 0, or why nothing can be written there (errno)
        std::unordered_set<std::string> names;
        int fd = -1;  // open from before the renames until it is flushed
    };

    bool fail(int code);
    bool writeNow(int fd, const void* data, std::size_t size);
    void dropPending();
    Directory& directory(const std::string& dir);
    bool finishCurrent();
    bool flushAll();
    int putInPlace(Entry& e);
    bool openDirectories();
    bool flushDirectories();
    void closeDirectories();
    void holdTemps();
    bool claim(const std::function<std::string(uint32_t)>& nameOf, uint32_t first, uint32_t tries,
               std::string& claimed);

    std::vector<Entry> entries_;
    std::unordered_set<std::string> paths_;   // of the entries' targets
    std::set<std::pair<dev_t, ino_t>> files_;  // of those that exist
    std::unordered_map<std::string, Directory> dirs_;  // of the entries, scanned once
    std::size_t next_ = 0;  // the next entry to begin
    int fd_ = -1;           // the entry next_ - 1 while it is written
    std::size_t held_ = 0;  // complete unnamed files held open
    // How many may be held: counted from the descriptors free when the
    // set's first file began, so anew for every set.
    std::size_t heldBudget_ = 0;
    bool budgetCounted_ = false;
    bool failed_ = false;
    bool holdsTemps_ = false;
    bool lookUpEachName_ = false;
    int error_ = 0;
    // The files of a long series are handed over, whole, to be written from
    // threads; pending_ holds the bytes of the one being made.
    WriteBehind writeBehind_;
    bool behind_ = false;      // threads write this set's files
    bool behindAsked_ = false;  // start asked for this set
    bool buffering_ = false;   // the current file's bytes go to pending_
    std::vector<uint8_t> pending_;
};

// One file through the same rules: begin, write, commit.
class SafeFile {
public:
    bool begin(const std::string& hostTarget);
    bool write(const void* data, std::size_t size) { return set_.write(data, size); }
    bool commit() { return set_.commit(); }
    bool commitNew() { return set_.commitNew(); }
    void abandon() { set_.abandon(); }

    int error() const { return set_.error(); }
    const std::string& target() const { return target_; }

private:
    SafeFileSet set_;
    std::string target_;
};

}  // namespace vexilo
