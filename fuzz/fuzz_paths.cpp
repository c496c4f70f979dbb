// DOS names against a generated directory tree: hostPath (alone and through
// one PathResolver for several names) gives what a plain walk over the
// listings gives, and FindFirst/FindNext return exactly the matching entries,
// in order, with the wildcards matched as a plain backtracking matcher does.
//
// Input: a byte n, then n entries of three bytes (kind, parent, name seed)
// and a name; the rest is a list of DOS texts separated by byte 0.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "dos/find.h"
#include "dos/paths.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace vexilo;

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

bool exists(const std::string& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0;
}

// The walk that hostPath promises, spelled out over directory listings.
std::string modelHostPath(std::string_view dos) {
    if (dos.size() >= 2 && dos[1] == ':' && ((dos[0] | 0x20) >= 'a' && (dos[0] | 0x20) <= 'z')) dos.remove_prefix(2);
    auto sep = [](char c) { return c == '\\' || c == '/'; };
    std::string out = !dos.empty() && sep(dos.front()) ? "/" : "";
    bool resolving = true;
    std::size_t i = 0;
    while (i < dos.size()) {
        while (i < dos.size() && sep(dos[i])) ++i;
        std::size_t s = i;
        while (i < dos.size() && !sep(dos[i])) ++i;
        std::string typed(dos.substr(s, i - s));
        if (typed.empty()) break;
        std::string use = typed;
        if (resolving && typed != "." && typed != "..") {
            std::string dir = out.empty() ? "." : out;
            std::string exact = (out.empty() || out.back() == '/') ? out + typed : out + "/" + typed;
            if (!exists(exact)) {
                std::vector<std::string> matches;
                std::error_code ec;
                for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
                    if (sameIgnoringCase(it->path().filename().string(), typed))
                        matches.push_back(it->path().filename().string());
                if (matches.empty())
                    resolving = false;
                else
                    use = *std::min_element(matches.begin(), matches.end());
            }
        }
        if (!out.empty() && out.back() != '/') out += '/';
        out += use;
    }
    if (!dos.empty() && sep(dos.back()) && !out.empty() && out.back() != '/') out += '/';
    return out;
}

// '*' any run, '?' one character, letters without case.
bool modelGlob(std::string_view p, std::string_view n) {
    if (p.empty()) return n.empty();
    if (p[0] == '*') return modelGlob(p.substr(1), n) || (!n.empty() && modelGlob(p, n.substr(1)));
    if (n.empty()) return false;
    return (p[0] == '?' || lower(p[0]) == lower(n[0])) && modelGlob(p.substr(1), n.substr(1));
}

bool modelMatch(std::string_view pattern, std::string_view n) {
    // Runs of '*' are one '*', which keeps the backtracking small.
    std::string p;
    for (char c : pattern)
        if (c != '*' || p.empty() || p.back() != '*') p += c;
    if (modelGlob(p, n)) return true;
    std::string_view v = p;
    return v.size() >= 2 && v.substr(v.size() - 2) == ".*" && n.find('.') == std::string_view::npos &&
           modelGlob(v.substr(0, v.size() - 2), n);
}

std::string nameFrom(uint8_t seed, std::string_view& rest) {
    static constexpr char Alphabet[] = "aAbB.x*?~";
    std::size_t len = 1 + seed % 5;
    std::string name;
    for (std::size_t k = 0; k < len && !rest.empty(); ++k) {
        name += Alphabet[static_cast<uint8_t>(rest.front()) % (sizeof Alphabet - 1)];
        rest.remove_prefix(1);
    }
    if (name.empty() || name == "." || name == "..") name.assign(1, 'n');
    return name;
}

void checkFind(const std::string& dos) {
    std::size_t cut = 0;
    for (std::size_t i = 0; i < dos.size(); ++i)
        if (dos[i] == '\\' || dos[i] == '/') cut = i + 1;
    if (cut == 0 && dos.size() >= 2 && dos[1] == ':') cut = 2;
    std::string pattern = dos.substr(cut);
    std::string dir = hostPath(dos.substr(0, cut));
    if (dir.empty()) dir.assign(1, '.');
    SearchRec rec;
    int rc = FindFirst(dos, AnyFile, rec);
    struct stat st;
    bool isDir = ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    if (!isDir) {
        if (rc != DosPathNotFound && rc != DosNoMoreFiles) std::abort();
        if (rc == DosNoMoreFiles && ::stat(dir.c_str(), &st) != 0 && errno == ENOENT) std::abort();
        return;
    }
    std::vector<std::string> expected;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (modelMatch(pattern, name)) expected.push_back(name);
        if (dosWildcardMatch(pattern, name) != modelMatch(pattern, name)) std::abort();
    }
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> found;
    for (; rc == 0; rc = FindNext(rec)) found.push_back(rec.name);
    if (rc != DosNoMoreFiles || found != expected) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // Made once for all inputs, removed at exit; each input gets a fresh
    // tree in it as the current directory and gives the caller's back.
    static const vexilo::testing::TempDir base("fuzz-paths");
    const fs::path root = base / "t";
    std::error_code ec;
    fs::remove_all(root, ec);
    fs::create_directory(root);
    const vexilo::testing::ScopedChdir inRoot(root);

    std::string_view in(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> dirs = {"."};
    if (!in.empty()) {
        std::size_t entries = static_cast<uint8_t>(in.front()) % 12;
        in.remove_prefix(1);
        for (std::size_t e = 0; e < entries && in.size() >= 3; ++e) {
            uint8_t kind = static_cast<uint8_t>(in[0]) % 4, parent = static_cast<uint8_t>(in[1]),
                    seed = static_cast<uint8_t>(in[2]);
            in.remove_prefix(3);
            std::string path = dirs[parent % dirs.size()];
            path += '/';
            path += nameFrom(seed, in);
            if (exists(path)) continue;
            if (kind == 0) {
                fs::create_directory(path, ec);
                dirs.push_back(path);
            } else if (kind == 3) {
                fs::create_symlink(seed & 1 ? "a" : "nowhere", path, ec);
            } else {
                std::ofstream(path).put('x');
            }
        }
    }

    std::vector<std::string> names;
    while (!in.empty() && names.size() < 8) {
        std::size_t end = std::min(in.find('\0'), in.size());
        names.emplace_back(in.substr(0, std::min<std::size_t>(end, 64)));
        in.remove_prefix(std::min(end + 1, in.size()));
    }
    PathResolver resolver;  // one command's worth of names
    for (std::string dos : names) {
        // Names stay inside the tree, whose listings nothing else changes:
        // one from the root starts at the tree's own absolute path.
        if (dos.find("..") != std::string::npos) continue;
        std::size_t drive = dos.size() >= 2 && dos[1] == ':' ? 2 : 0;
        if (dos.size() > drive && (dos[drive] == '\\' || dos[drive] == '/')) dos.insert(drive, root.string());
        std::string host = hostPath(dos);
        if (host != modelHostPath(dos)) std::abort();
        if (resolver.hostPath(dos) != host) std::abort();
        checkFind(dos);
    }
    return 0;
}
