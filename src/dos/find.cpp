#include "dos/find.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "dos/paths.h"

namespace vexilo {

namespace {

char asciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Plain glob: '*' any run, '?' one character, letters compared without case.
bool globMatch(std::string_view p, std::string_view n) {
    std::size_t pi = 0, ni = 0;
    std::size_t starP = std::string_view::npos, starN = 0;
    while (ni < n.size()) {
        if (pi < p.size() && (p[pi] == '?' || (p[pi] != '*' && asciiUpper(p[pi]) == asciiUpper(n[ni])))) {
            ++pi;
            ++ni;
        } else if (pi < p.size() && p[pi] == '*') {
            starP = pi++;
            starN = ni;
        } else if (starP != std::string_view::npos) {
            pi = starP + 1;
            ni = ++starN;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*') ++pi;
    return pi == p.size();
}

bool isSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

bool dosWildcardMatch(std::string_view pattern, std::string_view name) {
    if (globMatch(pattern, name)) return true;
    // An empty extension is an extension too: "*.*" and "README.*" take
    // "README", and so does "*.**", a run of '*' being one '*'.
    std::size_t stars = 0;
    while (stars < pattern.size() && pattern[pattern.size() - 1 - stars] == '*') ++stars;
    if (stars > 0 && pattern.size() > stars && pattern[pattern.size() - 1 - stars] == '.' &&
        name.find('.') == std::string_view::npos)
        return globMatch(pattern.substr(0, pattern.size() - 1 - stars), name);
    return false;
}

int FindFirst(std::string_view pattern, uint8_t attributes, SearchRec& rec) {
    rec.pending.clear();
    rec.next = 0;
    rec.name.clear();
    rec.attr = 0;

    std::size_t cut = 0;  // where the file pattern starts
    for (std::size_t i = 0; i < pattern.size(); ++i)
        if (isSeparator(pattern[i])) cut = i + 1;
    if (cut == 0 && pattern.size() >= 2 && pattern[1] == ':') cut = 2;
    std::string_view filePattern = pattern.substr(cut);
    std::string dir = hostPath(pattern.substr(0, cut));
    // The system would read such a name only up to the NUL: another directory.
    if (dir.find('\0') != std::string::npos) return DosPathNotFound;
    if (dir.empty()) dir.push_back('.');  // the current directory

    DIR* d = opendir(dir.c_str());
    if (!d) {
        int e = errno;
        // A directory that exists but cannot be read lists nothing.
        return (e == ENOENT || e == ENOTDIR || e == ENAMETOOLONG || e == ELOOP) ? DosPathNotFound
                                                                               : DosNoMoreFiles;
    }
    int dfd = dirfd(d);
    while (const dirent* e = readdir(d)) {
        std::string_view name = e->d_name;
        if (name == "." || name == ".." || !dosWildcardMatch(filePattern, name)) continue;
        struct stat st {};
        // A dangling link is still an entry; it shows as a file.
        bool isDir = fstatat(dfd, e->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
        if (isDir && !(attributes & DirectoryAttr)) continue;
        rec.pending.push_back(FoundEntry{std::string(name), isDir ? DirectoryAttr : ArchiveAttr});
    }
    closedir(d);
    std::sort(rec.pending.begin(), rec.pending.end(),
              [](const FoundEntry& a, const FoundEntry& b) { return a.name < b.name; });
    return FindNext(rec);
}

int FindNext(SearchRec& rec) {
    if (rec.next >= rec.pending.size()) return DosNoMoreFiles;
    rec.name = rec.pending[rec.next].name;
    rec.attr = rec.pending[rec.next].attr;
    ++rec.next;
    return 0;
}

}  // namespace vexilo
