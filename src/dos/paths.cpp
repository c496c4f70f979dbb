#include "dos/paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>

namespace vexilo {

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i])) return false;
    return true;
}

// The spelling of `typed` inside the directory `dir` ("" is the current one):
// the exact spelling when it exists, else the smallest case-insensitive match
// by name so the choice never depends on the order of readdir. False when
// there is no such entry (or the directory cannot be read).
bool matchEntry(const std::string& dir, std::string_view typed, std::string& found) {
    // The exact spelling wins anyway: ask for it first and spare the listing.
    std::string exact = dir;
    if (!exact.empty() && exact.back() != '/') exact += '/';
    exact += typed;
    struct stat st {};
    if (::lstat(exact.c_str(), &st) == 0) {
        found.assign(typed);
        return true;
    }
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return false;
    bool any = false;
    while (const dirent* e = readdir(d)) {
        std::string_view name = e->d_name;
        if (name == typed) {
            found.assign(name);
            any = true;
            break;
        }
        if (equalIgnoringCase(name, typed) && (!any || name < std::string_view(found))) {
            found.assign(name);
            any = true;
        }
    }
    closedir(d);
    return any;
}

}  // namespace

std::string hostPath(std::string_view dosPath) {
    std::string_view rest = dosPath;
    if (rest.size() >= 2 && rest[1] == ':' &&
        ((rest[0] >= 'A' && rest[0] <= 'Z') || (rest[0] >= 'a' && rest[0] <= 'z')))
        rest.remove_prefix(2);

    // One character appended, not a string literal assigned: GCC 12 at -O3
    // inlines that assignment into a memcpy it then wrongly calls overlapping.
    std::string result;
    if (!rest.empty() && isSeparator(rest.front())) result.push_back('/');
    bool resolving = true;  // false once a component is missing: the rest stays as typed
    std::string spelled;
    std::size_t i = 0;
    while (i < rest.size()) {
        while (i < rest.size() && isSeparator(rest[i])) ++i;
        std::size_t start = i;
        while (i < rest.size() && !isSeparator(rest[i])) ++i;
        std::string_view component = rest.substr(start, i - start);
        if (component.empty()) break;

        std::string_view use = component;
        if (component != "." && component != ".." && resolving) {
            if (matchEntry(result, component, spelled))
                use = spelled;
            else
                resolving = false;
        }
        if (!result.empty() && result.back() != '/') result += '/';
        result += use;
    }
    // A trailing separator names a directory; keep it so that opening such a
    // name as a file fails instead of reaching the file of the same name.
    if (!rest.empty() && isSeparator(rest.back()) && !result.empty() && result.back() != '/')
        result += '/';
    return result;
}

}  // namespace vexilo
