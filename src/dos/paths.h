// DOS-style path texts resolved on the host file system.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace vexilo {

// Drive letter dropped, '\' and '/' both separate, a leading separator starts
// at the root, otherwise the current directory; each component matches an
// existing entry without regard to case (exact spelling first); a component
// that does not exist keeps its typed spelling. No length cut.
std::string hostPath(std::string_view dosPath);

// The same resolution for the names of one command: each directory that a
// case-insensitive lookup needs is read once and looked up from then on, so a
// series of names in one directory costs one listing, not one per name. What
// changes in a directory after its listing was read is not seen: keep an
// instance for one command only.
class PathResolver {
public:
    std::string hostPath(std::string_view dosPath);

private:
    struct Listing {
        // Lower-cased name -> the smallest entry of that spelling by name.
        std::unordered_map<std::string, std::string> byLowered;
        std::unordered_set<std::string> exact;
    };
    const Listing* listingOf(const std::string& dir);
    bool matchEntry(const std::string& dir, std::string_view typed, std::string& found);

    std::unordered_map<std::string, Listing> listings_;
    std::unordered_set<std::string> unreadable_;
};

}  // namespace vexilo
