#include "shell/desktop_workspace.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include "dos/paths.h"
#include "dos/process_identity.h"
#include "shell/config.h"
#include "shell/startup.h"

namespace vexilo {

namespace {

constexpr std::string_view DefaultConfig = "PATH=ICONS\r\n";
constexpr const char* DefaultIconDir = "ICONS";

struct Failure {
    std::string message;
};

[[noreturn]] void fail(const std::string& what, const std::string& path, int code = errno) {
    throw Failure{"cannot " + what + " " + path + ": " + std::strerror(code)};
}

bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// mkdir -p; directories made here are private to the user, as for every
// base directory of the XDG layout.
void makeDirectories(const std::string& path) {
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        std::string part = path.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) fail("make the directory", part);
        if (slash == std::string::npos) break;
    }
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) fail("use the directory", path, ENOTDIR);
}

void writeWhole(int fd, const char* data, std::size_t size, const std::string& path) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) fail("write", path, n < 0 ? errno : EIO);
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

// A new file with these bytes, flushed; fails when the name is taken.
void createFile(const std::string& path, std::string_view bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) fail("create", path);
    try {
        writeWhole(fd, bytes.data(), bytes.size(), path);
        if (::fsync(fd) != 0) fail("write", path);
    } catch (...) {
        ::close(fd);
        throw;
    }
    if (::close(fd) != 0) fail("write", path);
}

std::string readSmallFile(const std::string& path, std::size_t limit) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) fail("read", path);
    std::string bytes;
    char chunk[4096];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int code = errno;
            ::close(fd);
            fail("read", path, code);
        }
        if (n == 0 || bytes.size() >= limit) break;
        bytes.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

// The regular files of demoDir, copied into dir (by name order, so two
// workspaces made from one installation are alike).
void copyDemoFiles(const std::string& demoDir, const std::string& dir) {
    DIR* d = ::opendir(demoDir.c_str());
    if (!d) return;  // no demo files installed: the icon directory starts empty
    std::vector<std::string> names;
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        struct stat st;
        if (name[0] != '.' && ::stat((demoDir + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode))
            names.push_back(name);
    }
    ::closedir(d);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
        createFile(dir + "/" + name, readSmallFile(demoDir + "/" + name, 64u << 20));
}

void syncDirectory(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

void removeTree(const std::string& path) {
    if (DIR* d = ::opendir(path.c_str())) {
        while (dirent* e = ::readdir(d)) {
            std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            std::string child = path + "/" + name;
            struct stat st;
            if (::lstat(child.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
                removeTree(child);
            else
                ::unlink(child.c_str());
        }
        ::closedir(d);
    }
    ::rmdir(path.c_str());
}

constexpr std::string_view AsidePrefix = ".vexilo-new-";

// Directories are built aside as ".vexilo-new-PID-HOST-XXXXXX", so that
// one left by a first start that was killed can be told from one being
// built right now: its process on this host is gone. A home shared with
// other hosts keeps theirs.
std::string asideOwnerTag() { return std::to_string(::getpid()) + "-" + thisHostName() + "-"; }

void removeStaleAsides(const std::string& parent) {
    DIR* d = ::opendir(parent.c_str());
    if (!d) return;
    const std::string ownTag = asideOwnerTag();
    const std::string hostPart = ownTag.substr(ownTag.find('-'));  // "-HOST-"
    std::vector<std::string> stale;
    while (dirent* e = ::readdir(d)) {
        std::string_view name = e->d_name;
        if (!name.starts_with(AsidePrefix)) continue;
        name.remove_prefix(AsidePrefix.size());
        std::size_t dash = name.find('-');
        if (dash == 0 || dash == std::string_view::npos || dash > 9) continue;
        std::string_view pid = name.substr(0, dash);
        if (pid.find_first_not_of("0123456789") != std::string_view::npos) continue;
        if (!name.substr(dash).starts_with(hostPart)) continue;
        if (processGone(static_cast<pid_t>(std::stol(std::string(pid)))))
            stale.push_back(parent + "/" + e->d_name);
    }
    ::closedir(d);
    for (const std::string& path : stale) removeTree(path);
}

// Builds a directory aside, in parent, and renames it to finalName. False
// when finalName appeared meanwhile (another start made it): then nothing
// of ours is left and the existing one is used.
template <typename Fill>
bool buildAside(const std::string& parent, const std::string& finalName, Fill fill) {
    std::string pattern = parent + "/" + std::string(AsidePrefix) + asideOwnerTag() + "XXXXXX";
    std::vector<char> temp(pattern.begin(), pattern.end());
    temp.push_back('\0');
    if (!::mkdtemp(temp.data())) fail("make a directory in", parent);
    std::string tempDir = temp.data();
    try {
        fill(tempDir);
        syncDirectory(tempDir);
        if (::rename(tempDir.c_str(), finalName.c_str()) != 0) {
            if (errno != EEXIST && errno != ENOTEMPTY) fail("make", finalName);
            removeTree(tempDir);
            return false;
        }
    } catch (...) {
        removeTree(tempDir);
        throw;
    }
    syncDirectory(parent);
    return true;
}

void fillWorkspace(const std::string& dir, const std::string& demoDir) {
    createFile(dir + "/" + std::string(configFileName), DefaultConfig);
    std::string icons = dir + "/" + DefaultIconDir;
    if (::mkdir(icons.c_str(), 0777) != 0) fail("make the directory", icons);
    copyDemoFiles(demoDir, icons);
    syncDirectory(icons);
}

// An icon directory inside the workspace, named by a relative path without
// "..": only such a directory is ours to make.
bool insideWorkspace(std::string_view dosDir) {
    if (dosDir.empty() || dosDir[0] == '\\' || dosDir[0] == '/' || (dosDir.size() >= 2 && dosDir[1] == ':'))
        return false;
    std::size_t start = 0;
    while (start < dosDir.size()) {
        std::size_t end = dosDir.find_first_of("\\/", start);
        if (end == std::string_view::npos) end = dosDir.size();
        std::string_view part = dosDir.substr(start, end - start);
        if (part == "..") return false;
        start = end + 1;
    }
    return true;
}

// Gives the existing workspace, the current directory, what it lacks; never
// replaces anything. Names are matched as the program will match them.
void completeWorkspace(const std::string& demoDir) {
    std::string config = hostPath(configFileName);
    if (!exists(config)) {
        config = std::string(configFileName);
        // Written aside and linked into place: a name that appears meanwhile
        // stays, and a crash leaves no half-written VEXILO.CFG.
        std::string temp = ".VEXILO.CFG.new-" + std::to_string(::getpid());
        ::unlink(temp.c_str());
        createFile(temp, DefaultConfig);
        int rc = ::link(temp.c_str(), config.c_str());
        int code = errno;
        ::unlink(temp.c_str());
        if (rc != 0 && code != EEXIST) fail("create", config, code);
        syncDirectory(".");
    }
    std::string text = readSmallFile(config, 1u << 20);
    ShortString dosDir = iconDirFromConfig(text);
    std::string_view dir = dosDir.view();
    if (!dir.empty() && (dir.back() == '\\')) dir.remove_suffix(1);
    if (!insideWorkspace(dir)) return;
    // Case-insensitive, as the program itself will look for it.
    std::string host = hostPath(std::string(dir));
    if (exists(host)) return;
    std::string full = "./" + host;
    std::string parent = full.substr(0, full.rfind('/'));
    if (!exists(parent)) return;  // a deeper path is the user's own to make
    removeStaleAsides(parent);
    buildAside(parent, full, [&](const std::string& d) {
        copyDemoFiles(demoDir, d);
        syncDirectory(d);
    });
}

}  // namespace

WorkspaceResult prepareDesktopWorkspace(const char* xdgDataHome, const char* home, const std::string& demoDir) {
    WorkspaceResult result;
    std::string base;
    // A relative XDG_DATA_HOME is invalid and is ignored.
    if (xdgDataHome && xdgDataHome[0] == '/') {
        base = xdgDataHome;
    } else if (home && home[0] == '/') {
        base = std::string(home) + "/.local/share";
    } else {
        result.error = "neither XDG_DATA_HOME nor HOME names a directory for the workspace";
        return result;
    }
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    std::string ws = base + "/vexilo";
    try {
        makeDirectories(base);
        removeStaleAsides(base);
        bool made = false;
        if (!exists(ws))
            made = buildAside(base, ws, [&](const std::string& d) { fillWorkspace(d, demoDir); });
        struct stat st;
        if (::stat(ws.c_str(), &st) != 0) fail("use the workspace", ws);
        if (!S_ISDIR(st.st_mode)) fail("use the workspace", ws, ENOTDIR);
        if (!made) {
            // hostPath resolves relative names in the current directory.
            if (::chdir(ws.c_str()) != 0) fail("enter", ws);
            completeWorkspace(demoDir);
        }
    } catch (const Failure& f) {
        result.error = f.message;
        return result;
    }
    result.directory = ws;
    return result;
}

}  // namespace vexilo
