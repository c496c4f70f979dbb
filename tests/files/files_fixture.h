// A fresh temporary directory as the current one, with an empty work file, an
// icon directory ICONS in it (iconDir in DOS form), graphics mode on and a
// ScriptHost that types what a test asks for. Removed again afterwards.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "files/icon_file.h"
#include "host/script_host.h"
#include "library/command_state.h"
#include "library/icon_record.h"
#include "library/work_file.h"
#include "shell/program.h"
#include "support/temp_dir.h"
#include "ui/graph/graph.h"
#include "ui/host_link.h"

namespace vexilo::test {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using Picture = std::array<uint8_t, IconBytes>;

inline Bytes readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void writeBytes(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A picture that tells icons apart: every byte depends on the tag.
inline Picture picture(int tag) {
    Picture p;
    for (int i = 0; i < IconBytes; ++i) p[i] = static_cast<uint8_t>((tag * 7 + i) % 256);
    return p;
}

inline Bytes concat(const std::vector<Picture>& pictures) {
    Bytes out;
    for (const Picture& p : pictures) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The names in a directory, temporary files included.
inline std::set<std::string> entries(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

inline std::string dosForm(const std::string& hostPath) {
    std::string dos;
    for (char c : hostPath) dos += c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return dos;
}

// The ScriptHost, keeping a copy of the screen at every waiting point while
// capture is on (what the user saw when the next step came), and at every
// delay (what was shown during a beep).
class TestHost : public ScriptHost {
public:
    using ScriptHost::ScriptHost;
    bool capture = false;
    std::vector<Bytes> frames, delayFrames;
    bool typedTextExpected = false;
    std::vector<bool> typedTextCalls;      // every expectTypedText, in order
    std::vector<bool> typedTextAtWaits;    // whether text was expected at each waiting point
    void wait(const Frame& frame, int maxMs) override {
        if (capture) frames.emplace_back(frame.pixels, frame.pixels + ScreenWidth * ScreenHeight);
        typedTextAtWaits.push_back(typedTextExpected);
        ScriptHost::wait(frame, maxMs);
    }
    void expectTypedText(bool expected) override {
        typedTextExpected = expected;
        typedTextCalls.push_back(expected);
    }
    void delay(const Frame& frame, int ms) override {
        if (capture) delayFrames.emplace_back(frame.pixels, frame.pixels + ScreenWidth * ScreenHeight);
        ScriptHost::delay(frame, ms);
    }
};

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        temp.emplace("files");
        root = temp->path();
        icons = root / "ICONS";
        fs::create_directory(icons);
        inRoot.emplace(root);
        resetProgramState();
        iconDir = ShortString(dosForm(icons.string()) + "\\");

        type("");
        int driver = VGA, mode = VGAHi;
        InitGraph(driver, mode, "");
        SetTextStyle(SmallFont, HorizDir, 4);
        SetColor(Red);
        createWorkFile();
    }

    void TearDown() override {
        resetProgramState();
        script.reset();
        inRoot.reset();
        temp.reset();
    }

    // Script lines for the keys the next command reads.
    void type(const std::string& lines) {
        detachHost();
        script.emplace(ScriptHost::Text{lines});
        attachHost(*script);
    }

    // A name typed on the prompt, then Enter.
    void typeName(const std::string& name) {
        std::string lines;
        for (unsigned char c : name) lines += "key code " + std::to_string(c) + "\n";
        type(lines + "key Enter\n");
    }

    std::size_t beeps() const {
        std::size_t n = 0;
        for (const ToneEntry& t : script->tones()) n += t.hz == 500;
        return n;
    }

    // Icons with distinct pictures picture(1), picture(2), ...; the listed
    // numbers are marked deleted.
    void addIcons(int32_t count, const std::set<int32_t>& deleted = {}) {
        for (int32_t n = iconCount() + 1, last = iconCount() + count; n <= last; ++n) {
            Picture p = picture(n);
            std::copy(p.begin(), p.end(), recordBuffer.pixels.bytes.begin());
            recordBuffer.deleted = deleted.count(n) ? 1 : 0;
            appendIcon();
        }
    }

    Picture bufferPicture() const {
        Picture p;
        std::copy(recordBuffer.pixels.bytes.begin(), recordBuffer.pixels.bytes.end(), p.begin());
        return p;
    }

    void setBuffer(const Picture& p) {
        std::copy(p.begin(), p.end(), recordBuffer.pixels.bytes.begin());
    }

    Bytes workBytes() const { return readBytes(root / workFileName); }

    // The screen as colour numbers.
    static Bytes screen() {
        const uint8_t* p = graph::pixels();
        return Bytes(p, p + ScreenWidth * ScreenHeight);
    }

    // The screen as it is with the text drawn at (x, y) of the given
    // viewport after clearing it, in the current colour and style.
    static Bytes drawnAlone(int x1, int y1, const std::vector<std::tuple<int, int, std::string>>& texts) {
        SetViewPort(0, 0, GetMaxX(), GetMaxY(), true);
        ClearViewPort();
        SetViewPort(x1, y1, GetMaxX(), GetMaxY(), true);
        for (const auto& [x, y, text] : texts) OutTextXY(x, y, text);
        return screen();
    }

    // Where the viewport's origin lies: draws a pixel there and looks for it.
    static std::pair<int, int> viewportOrigin() {
        Bytes before = screen();
        int old = GetPixel(0, 0);
        PutPixel(0, 0, old == 9 ? 10 : 9);
        Bytes after = screen();
        PutPixel(0, 0, old);
        for (std::size_t i = 0; i < after.size(); ++i)
            if (after[i] != before[i]) return {static_cast<int>(i % ScreenWidth), static_cast<int>(i / ScreenWidth)};
        return {-1, -1};
    }

    std::optional<testing::TempDir> temp;
    std::optional<testing::ScopedChdir> inRoot;
    fs::path root, icons;
    std::optional<TestHost> script;
};

}  // namespace vexilo::test
