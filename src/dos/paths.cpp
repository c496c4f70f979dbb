#include "dos/paths.h"

#include <dirent.h>
#include <sys/stat.h>

namespace vexilo {

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowered(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = asciiLower(c);
    return out;
}

}  // namespace

const PathResolver::Listing* PathResolver::listingOf(const std::string& dir) {
    if (auto it = listings_.find(dir); it != listings_.end()) return &it->second;
    if (unreadable_.count(dir)) return nullptr;
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) {
        unreadable_.insert(dir);
        return nullptr;
    }
    Listing& listing = listings_[dir];
    while (const dirent* e = readdir(d)) {
        std::string_view name = e->d_name;
        // The smallest spelling wins, so the choice never depends on the
        // order of readdir.
        auto [it, added] = listing.byLowered.try_emplace(lowered(name), name);
        if (!added && name < std::string_view(it->second)) it->second.assign(name);
        listing.exact.emplace(name);
    }
    closedir(d);
    return &listing;
}

// The spelling of `typed` inside the directory `dir` ("" is the current one):
// the exact spelling when it exists, else the smallest case-insensitive match.
// False when there is no such entry (or the directory cannot be read).
bool PathResolver::matchEntry(const std::string& dir, std::string_view typed, std::string& found) {
    // Once the directory has been read, its listing answers: a series of
    // new names costs no failing look-up each.
    auto cached = listings_.find(dir);
    if (cached == listings_.end() || cached->second.exact.count(std::string(typed)) == 0) {
        std::string exact = dir;
        if (!exact.empty() && exact.back() != '/') exact += '/';
        exact += typed;
        struct stat st {};
        if ((cached == listings_.end() || typed == "." || typed == "..") && ::lstat(exact.c_str(), &st) == 0) {
            found.assign(typed);
            return true;
        }
    } else {
        found.assign(typed);
        return true;
    }
    const Listing* listing = listingOf(dir);
    if (!listing) return false;
    auto it = listing->byLowered.find(lowered(typed));
    if (it == listing->byLowered.end()) return false;
    found = it->second;
    return true;
}

std::string PathResolver::hostPath(std::string_view dosPath) {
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

std::string hostPath(std::string_view dosPath) { return PathResolver().hostPath(dosPath); }

}  // namespace vexilo
