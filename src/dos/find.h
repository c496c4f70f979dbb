// Directory search with DOS wildcards, without regard to letter case.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vexilo {

inline constexpr uint8_t AnyFile = 63;
inline constexpr int DosPathNotFound = 3;
inline constexpr int DosNoMoreFiles = 18;

inline constexpr uint8_t DirectoryAttr = 0x10;
inline constexpr uint8_t ArchiveAttr = 0x20;

struct FoundEntry {
    std::string name;
    uint8_t attr = 0;
};

struct SearchRec {
    std::string name;  // without directory, whole even beyond 8.3
    uint8_t attr = 0;  // DirectoryAttr or ArchiveAttr
    // The search in progress: matching entries in a stable order (by name).
    std::vector<FoundEntry> pending;
    std::size_t next = 0;
};

// 0 when an entry was found, DosPathNotFound when the pattern's directory
// does not exist, DosNoMoreFiles otherwise. "*.*" matches names without a dot.
int FindFirst(std::string_view pattern, uint8_t attributes, SearchRec& rec);
int FindNext(SearchRec& rec);

// Whether name matches a DOS wildcard pattern (no directory), ignoring case.
bool dosWildcardMatch(std::string_view pattern, std::string_view name);

}  // namespace vexilo
