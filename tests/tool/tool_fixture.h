// A fresh temporary directory per test and a way to run a program in it and
// capture its output.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "files/icon_format.h"
#include "ico/commands.h"
#include "support/png_forms.h"
#include "support/temp_dir.h"

namespace vexilo::test {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using Picture = std::array<uint8_t, IconBytes>;

// A slot as the program shows it, and the slot nearest a colour.
inline Rgb slotColour(uint8_t slot) { return shownSlotColours()[slot & 15]; }
inline uint8_t nearestSlot(Rgb colour) { return vexilo::nearestSlot(colour, shownSlotColours()); }

inline Bytes readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return {};
    Bytes b(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(b.data()), static_cast<std::streamsize>(b.size()));
    return b;
}

inline std::string readText(const fs::path& path) {
    Bytes b = readBytes(path);
    return std::string(b.begin(), b.end());
}

inline void writeBytes(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline Picture blankPicture() {
    Picture p;
    p.fill(ClearPixel);
    return p;
}

// An icon file: the leading record, then the icons.
inline Bytes iconFile(const std::vector<Picture>& icons, const Picture& leading = blankPicture()) {
    Bytes out(leading.begin(), leading.end());
    for (const Picture& p : icons) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Icons in which every value 0..16 occurs, each icon different.
inline std::vector<Picture> mixedIcons(int count) {
    std::vector<Picture> icons(count);
    for (int k = 0; k < count; ++k)
        for (int i = 0; i < IconBytes; ++i) icons[k][i] = static_cast<uint8_t>((k * 5 + i * 7 + i / 30) % 17);
    return icons;
}

inline Picture filled(uint8_t v) {
    Picture p;
    p.fill(v);
    return p;
}

// A slot's pixel as RGBA; clear as any reader gives it.
inline std::array<uint8_t, 4> shown(uint8_t slot) {
    Rgb c = slotColour(slot);
    return {c.r, c.g, c.b, 255};
}

inline constexpr std::array<uint8_t, 4> Transparent = {0, 0, 0, 0};

struct RunResult {
    int code = -1;
    std::string out, err;
};

class ToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        temp.emplace("tool");
        dir = temp->path();
    }
    void TearDown() override { temp.reset(); }

    fs::path path(const std::string& name) const { return dir / name; }

    // Runs a program in the temporary directory, stdin empty; with a user
    // id, as that user (the directory must let it in).
    RunResult run(const std::string& program, const std::vector<std::string>& args,
                  std::optional<uid_t> user = std::nullopt) const {
        fs::path outFile = dir / ".stdout", errFile = dir / ".stderr";
        pid_t pid = ::fork();
        if (pid == 0) {
            if (user && (::setgroups(0, nullptr) != 0 || ::setgid(*user) != 0 || ::setuid(*user) != 0)) ::_exit(126);
            if (::chdir(dir.c_str()) != 0) ::_exit(127);
            ::alarm(60);  // a run that blocks fails, instead of waiting for the suite's timeout
            int in = ::open("/dev/null", O_RDONLY);
            int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (in < 0 || out < 0 || err < 0) ::_exit(127);
            ::dup2(in, 0);
            ::dup2(out, 1);
            ::dup2(err, 2);
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(program.c_str()));
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        RunResult r;
        int status = 0;
        if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) r.code = WEXITSTATUS(status);
        r.out = readText(outFile);
        r.err = readText(errFile);
        fs::remove(outFile);
        fs::remove(errFile);
        return r;
    }

    RunResult ico(const std::vector<std::string>& args, std::optional<uid_t> user = std::nullopt) const {
        return run(VEXILO_ICO_BIN, args, user);
    }

    // The names in the directory, the captured output files left out.
    std::vector<std::string> names() const {
        std::vector<std::string> n;
        for (const auto& e : fs::directory_iterator(dir)) n.push_back(e.path().filename().string());
        std::sort(n.begin(), n.end());
        return n;
    }

    std::optional<testing::TempDir> temp;
    fs::path dir;
};

}  // namespace vexilo::test
