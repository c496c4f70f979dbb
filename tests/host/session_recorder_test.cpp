// What the recorder writes of the keys it saw replays as the same codes at
// the same waiting points, whatever form each code needs in a script.
#include "host/session_recorder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/script_host.h"
#include "support/taken_input.h"

namespace vexilo {
namespace {

// A host that hands over one run of codes at each wait, then closes.
class KeysHost : public Host {
public:
    explicit KeysHost(std::vector<std::string> runs) : runs_(std::move(runs)) {}
    bool pointerAvailable() override { return true; }
    void openDisplay() override {}
    void closeDisplay() override {}
    void pump() override {}
    void wait(const Frame&, int) override {
        if (next_ == runs_.size()) throw HostClosed{};
        for (char c : runs_[next_++]) input_.applyKey(static_cast<uint8_t>(c));
    }
    void delay(const Frame&, int) override {}
    uint64_t nowMs() override { return 0; }
    void warpPointer(uint16_t, uint16_t) override {}
    void tone(unsigned) override {}
    void silence() override {}

private:
    std::vector<std::string> runs_;
    size_t next_ = 0;
};

// The codes the program finds at each waiting point until the host closes.
std::vector<std::string> codesAtEachWait(Host& host) {
    static uint8_t pixels[ScreenWidth * ScreenHeight];
    static Rgb6 palette[16];
    std::vector<std::string> out;
    try {
        for (int i = 0; i < 1000; ++i) {
            host.wait({pixels, palette, false, 1}, 10);
            out.push_back(testing::drainKeys(host));
        }
    } catch (const HostClosed&) {
    }
    return out;
}

TEST(SessionRecorderTest, EveryKeyFormReplaysAsTheCodesTyped) {
    const std::vector<std::string> runs = {
        "Enter", "code x", "code", "F10", "Tab", "ab  ", "  ab", "a b c", "ctrl+z", "x\ty", std::string("\0;", 2),
        std::string("\0\x99", 2), "\r", "\x1b", "\x82", "\x82\x82", "h\x82llo", std::string("\0", 1), "\x19",
        "\x1a", "\x08", "~!", "\x7f", "   ", "#", "+ key",
    };
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&buffer, &size);
    ASSERT_NE(out, nullptr);
    KeysHost window(runs);
    std::vector<std::string> recorded;
    {
        SessionRecorder recorder(window, out, {"a test"});
        recorded = codesAtEachWait(recorder);
        recorder.finish();
        EXPECT_EQ(recorder.writeError(), 0);
    }
    std::fclose(out);
    const std::string script(buffer, size);
    std::free(buffer);
    EXPECT_EQ(recorded, runs);

    ScriptHost replay(ScriptHost::Text{script});
    EXPECT_EQ(codesAtEachWait(replay), runs) << script;
    // The header first, as comments, then the rules the replay must follow.
    EXPECT_TRUE(script.starts_with("# a test\n" + scriptVersionLine() + "\n")) << script;
}

}  // namespace
}  // namespace vexilo
