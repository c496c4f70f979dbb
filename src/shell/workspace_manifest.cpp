/*
 * Describes the files a run starts from as lines of text, and compares recorded lines with what is
 * there now. Both public functions gather the present state through currentEntries, which reads
 * the configuration itself to find the icon directory and keys each line by its name. entryLine
 * writes the line format and nameOf takes the name out of it again, so the two must change
 * together.
 */
#include "shell/workspace_manifest.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <map>

#include "dos/paths.h"
#include "library/work_file.h"
#include "shell/config.h"
#include "shell/startup.h"

namespace vexilo {
namespace {

namespace fs = std::filesystem;

// Entry n is the effect of the byte n on the checksum, low bit first. For n = 128 seven steps only
// shift, leaving 1, and the eighth gives 0xEDB88320.
constexpr std::array<uint32_t, 256> crcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}
constexpr std::array<uint32_t, 256> CrcTable = crcTable();

struct Identity {
    bool valid = false;
    dev_t dev = 0;
    ino_t ino = 0;
};

// Device and inode identify a file however its path is spelled. stat follows links, so a symbolic
// link to the excluded file is left out as well. An empty path or a failed stat gives an invalid
// identity, which excludes nothing.
Identity identityOf(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return {};
    return {true, st.st_dev, st.st_ino};
}

bool isExcluded(const fs::path& path, const Identity& excluded) {
    if (!excluded.valid) return false;
    Identity id = identityOf(path.string());
    return id.valid && id.dev == excluded.dev && id.ino == excluded.ino;
}

// "file NAME SIZE CRC" of a regular file, or the line of what it is.
std::string entryLine(const fs::path& path, const std::string& name) {
    std::error_code ec;
    // The link itself is looked at, not its target, so a symbolic link is listed as "other" even
    // when it leads to a directory.
    fs::file_status status = fs::symlink_status(path, ec);
    if (fs::is_directory(status)) return "dir " + name;
    if (!fs::is_regular_file(status)) return "other " + name;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return "other " + name;
    uint32_t crc = 0;
    unsigned long long size = 0;
    char buffer[1 << 16];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
        // Passing the checksum so far back in gives the same result as one call over the whole
        // file.
        crc = crc32Of(buffer, n, crc);
        size += n;
    }
    std::fclose(file);
    char tail[48];
    // The longest tail is 31 bytes with its end mark: two blanks, 20 digits and 8 hex digits.
    std::snprintf(tail, sizeof tail, " %llu %08x", size, crc);
    return "file " + name + tail;
}

// Entry lines keyed by name, so that two manifests compare entry by entry.
std::map<std::string, std::string> currentEntries(const std::string& excludedPath) {
    const Identity excluded = identityOf(excludedPath);
    std::map<std::string, std::string> entries;
    auto add = [&](const fs::path& path, const std::string& name) {
        if (!isExcluded(path, excluded)) entries[name] = entryLine(path, name);
    };
    std::error_code ec;
    const std::string config = hostPath(configFileName);
    if (fs::exists(fs::symlink_status(config, ec))) add(config, config);
    if (fs::exists(fs::symlink_status(workFileName, ec))) add(workFileName, workFileName);

    std::FILE* file = std::fopen(config.c_str(), "rb");
    if (!file) return entries;
    ConfigReader reader;
    char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) reader.feed(std::string_view(chunk, n));
    std::fclose(file);
    std::string dir = hostPath(reader.finish().view());
    if (dir.empty() || !fs::is_directory(dir, ec)) return entries;
    // Names as the program reaches them from here, "./" left off.
    std::string prefix = dir.ends_with('/') ? dir : dir + "/";
    // "./icons/" becomes "icons/" and "./" becomes empty, while "././" needs the next line too. If
    // the icon directory is the current one, an entry added above under the same name is thus
    // stored once.
    if (prefix.starts_with("./")) prefix.erase(0, 2);
    if (prefix == "./") prefix.clear();
    for (const fs::directory_entry& e : fs::directory_iterator(dir, ec))
        add(e.path(), prefix + e.path().filename().string());
    return entries;
}

// "file a b.ico 10 0000abcd" gives "a b.ico". A line that can't be taken apart gives an empty
// name, which matches no entry and is reported as missing.
std::string nameOf(const std::string& line) {
    size_t start = line.find(' ');
    if (start == std::string::npos) return {};
    std::string rest = line.substr(start + 1);
    if (line.starts_with("file ")) {
        // The last two words are the size and the checksum; a name may hold blanks.
        for (int k = 0; k < 2; ++k) {
            size_t cut = rest.rfind(' ');
            if (cut == std::string::npos) return {};
            rest.erase(cut);
        }
    }
    return rest;
}

}  // namespace

uint32_t crc32Of(const void* data, std::size_t size, uint32_t crc) {
    const auto* p = static_cast<const unsigned char*>(data);
    // Undoes the inversion at the end of the call before, which lets a checksum be continued; a
    // new one starts from 0.
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i) crc = CrcTable[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

std::vector<std::string> workspaceManifest(const std::string& excluded) {
    std::vector<std::string> lines;
    for (auto& [name, line] : currentEntries(excluded)) lines.push_back(line);
    return lines;
}

std::vector<std::string> workspaceDifferences(const std::vector<std::string>& manifest, const std::string& excluded) {
    std::map<std::string, std::string> now = currentEntries(excluded);
    std::vector<std::string> differences;
    for (const std::string& line : manifest) {
        const std::string name = nameOf(line);
        auto it = now.find(name);
        if (it == now.end())
            differences.push_back("missing: " + line);
        else if (it->second != line)
            differences.push_back("changed: " + line + " is now " + it->second);
        // Changed entries are taken out too, so what remains in now was never recorded.
        if (it != now.end()) now.erase(it);
    }
    for (auto& [name, line] : now) differences.push_back("not in the recording: " + line);
    return differences;
}

}  // namespace vexilo
