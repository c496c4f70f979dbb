// Where a replay's snapshot may land: a name relative to the directory the
// replay runs in, resolved beneath that directory without following any
// symbolic link, so that a script received from someone else writes nowhere
// else. The kernel does the resolving where it can (openat2 with
// RESOLVE_BENEATH and RESOLVE_NO_SYMLINKS); elsewhere a walk of the name's
// components, each opened with O_NOFOLLOW from the one before, refuses the
// same names.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace vexilo {

// The place of one snapshot: its directory, held open, and its file name.
class SnapshotTarget {
public:
    SnapshotTarget() = default;
    ~SnapshotTarget();
    SnapshotTarget(const SnapshotTarget&) = delete;
    SnapshotTarget& operator=(const SnapshotTarget&) = delete;

    // Whether a regular file has the name now (found, or looked at again).
    bool exists() const { return exists_; }
    dev_t device() const { return device_; }
    ino_t inode() const { return inode_; }
    // A host name that reaches the held directory whatever happens meanwhile
    // to the names on its way ("/proc/self/fd/N/NAME"); where /proc is
    // missing, the name relative to the current directory.
    std::string hostName() const;
    // Looks at the file name again: 0, or why it cannot be a snapshot now,
    // as SnapshotRoot::find says.
    int look();

private:
    friend class SnapshotRoot;
    int dirFd_ = -1;
    std::string leaf_;
    std::string name_;  // as given, relative to the root
    bool exists_ = false;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

// The directory a replay runs in, held open from the start.
class SnapshotRoot {
public:
    // The current directory; throws std::system_error when it cannot be opened.
    SnapshotRoot();
    ~SnapshotRoot();
    SnapshotRoot(const SnapshotRoot&) = delete;
    SnapshotRoot& operator=(const SnapshotRoot&) = delete;

    // Finds where the snapshot `name` would go: 0, or why it cannot, as an
    // errno: EXDEV (absolute, or a ".." in it), ELOOP (a symbolic link on its
    // way or in its place), ENOENT or ENOTDIR (its directory missing, or no
    // directory), EISDIR (a directory has its name), EINVAL (a special file
    // has it, or the name is empty), or what opening a directory gave.
    int find(std::string_view name, SnapshotTarget& target) const;

private:
    int fd_ = -1;
};

// Why a snapshot cannot be written, in words, for an errno of find, of
// look or of the write (EEXIST: a file has the name and may not be replaced).
std::string snapshotProblem(int code);

// Resolves by the walk alone, as where the kernel has no openat2; for tests
// of that road.
void useSnapshotWalkOnly(bool on);

}  // namespace vexilo
