// A session recorded over a host with a clock of its own (drawing takes
// time, waits sleep until the next event or the next timed thing) replays
// on the scripted host to the same files and the same screen, however the
// recorded run's timing fell.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include "editor/dot_random.h"
#include "host/session_recorder.h"
#include "replay_run.h"
#include "support/taken_input.h"
#include "ui/graph/graph.h"

namespace vexilo::testing {
namespace {

// What a user does at a moment of the recorded run.
struct Input {
    uint64_t atMs;
    std::function<void(Host&)> apply;
    bool quits = false;
};

Input moveTo(uint64_t at, uint16_t x, uint16_t y) {
    return {at, [=](Host& h) { h.input().applyMotion(x, y); }};
}
Input buttons(uint64_t at, uint16_t word) {
    return {at, [=](Host& h) { feedButtons(h.input(), word); }};
}
// A press and its release in one go, as a tap reaches a busy window.
Input tap(uint64_t at, uint16_t x, uint16_t y) {
    return {at, [=](Host& h) {
                h.input().applyButton(1, true, x, y);
                h.input().applyButton(1, false, x, y);
            }};
}
Input typed(uint64_t at, std::string text, bool quits = false) {
    return {at,
            [=](Host& h) {
                for (char c : text) h.input().applyKey(static_cast<uint8_t>(c));
            },
            quits};
}

// A stand-in for the window: time runs on while the program draws (a
// millisecond every few busy polls, unevenly), a wait sleeps until the next
// input or until the program's limit, and input comes at its own moment,
// wherever the program then is, during a Delay too.
class TimedHost : public Host {
public:
    explicit TimedHost(std::vector<Input> inputs) : inputs_(std::move(inputs)) {}
    bool pointerAvailable() override { return true; }
    void openDisplay() override {}
    void closeDisplay() override {}
    void pump() override {
        ++polls_;
        if (polls_ % (3 + polls_ / 7 % 5) == 0) ++clock_;
        deliver(nullptr);
    }
    void wait(const Frame& frame, int maxMs) override {
        // maxMs < 0: nothing timed is due, the wait lasts until input.
        const uint64_t limit = maxMs < 0 ? UINT64_MAX : clock_ + static_cast<uint64_t>(maxMs);
        if (next_ < inputs_.size() && inputs_[next_].atMs > clock_)
            clock_ = std::min(limit, inputs_[next_].atMs);
        else if (next_ >= inputs_.size())
            clock_ = maxMs < 0 ? 600001 : limit;
        if (clock_ > 600000) throw HostClosed{};  // a run that never ends
        deliver(&frame);
    }
    void delay(const Frame&, int ms) override {
        clock_ += static_cast<uint64_t>(ms) + 1;
        deliver(nullptr);
    }
    uint64_t nowMs() override { return clock_; }
    void warpPointer(uint16_t x, uint16_t y) override { input_.warp(x, y); }
    void tone(unsigned) override {}
    void silence() override {}

    // The screen at the waiting point where the quitting input came.
    std::vector<uint8_t> lastScreen;

private:
    void deliver(const Frame* frame) {
        // One input a call, as the window passes a button on by itself.
        if (next_ >= inputs_.size() || inputs_[next_].atMs > clock_) return;
        if (inputs_[next_].quits && frame)
            lastScreen.assign(frame->pixels, frame->pixels + ScreenWidth * ScreenHeight);
        if (inputs_[next_].quits && !frame) return;  // quit at a waiting point, where the screen is whole
        inputs_[next_++].apply(*this);
    }

    std::vector<Input> inputs_;
    size_t next_ = 0;
    uint64_t clock_ = 1000;
    uint64_t polls_ = 0;
};

// The replay's screen where its last step (the quitting key) is taken.
class CapturingHost : public ScriptHost {
public:
    using ScriptHost::ScriptHost;
    void wait(const Frame& frame, int maxMs) override {
        if (stepsLeft() == 1) lastScreen.assign(frame.pixels, frame.pixels + ScreenWidth * ScreenHeight);
        ScriptHost::wait(frame, maxMs);
    }
    std::vector<uint8_t> lastScreen;
};

struct RoundTrip {
    std::string script;
    std::string recordedFile, replayedFile;
    std::vector<uint8_t> recordedScreen, replayedScreen;
};

RoundTrip recordAndReplay(std::vector<Input> inputs, const std::string& savedName) {
    RoundTrip r;
    {
        ReplayWorkspace ws;
        ScopedChdir here(ws.dir.path());
        CaptureStdout console;
        TimedHost window(std::move(inputs));
        resetRandom();  // as a new process starts
        std::FILE* out = std::fopen("session.rec", "w");
        {
            SessionRecorder recorder(window, out, {"a test session"});
            EXPECT_EQ(runProgram(recorder), 0);
            EXPECT_EQ(recorder.writeError(), 0);
        }
        std::fclose(out);
        r.script = ws.dir.read("session.rec");
        r.recordedFile = ws.dir.read("ICONS/" + savedName);
        r.recordedScreen = window.lastScreen;
    }
    ReplayWorkspace ws;
    ScopedChdir here(ws.dir.path());
    CaptureStdout console;
    CapturingHost replay(ScriptHost::Text{r.script});
    resetRandom();
    EXPECT_EQ(runProgram(replay), 0);
    EXPECT_EQ(replay.strayLine(), 0);
    r.replayedFile = ws.dir.read("ICONS/" + savedName);
    r.replayedScreen = replay.lastScreen;
    return r;
}

std::vector<Input> thenSaveAndQuit(std::vector<Input> inputs, uint64_t at, const std::string& name) {
    inputs.push_back(typed(at, "s"));
    inputs.push_back(typed(at + 50, name + "\r"));
    inputs.push_back(typed(at + 200, "q", true));
    return inputs;
}

void expectSameRun(const RoundTrip& r) {
    ASSERT_FALSE(r.recordedFile.empty());
    EXPECT_TRUE(r.recordedFile == r.replayedFile) << "the replay saved other icons";
    ASSERT_EQ(r.recordedScreen.size(), size_t{ScreenWidth} * ScreenHeight);
    EXPECT_TRUE(r.recordedScreen == r.replayedScreen);
}

TEST(Recording, AddBlankHeldForASecondAndAHalfRepeatsAsOften) {
    RoundTrip r = recordAndReplay(thenSaveAndQuit({moveTo(1100, 469, 435), buttons(1120, 1), buttons(2320, 0)},
                                                  2500, "HELD"),
                                  "HELD.ico");
    // At the press, after 500 ms, then every 100 ms: 1 + 1 + 7 over 1.2 s.
    EXPECT_GE(r.recordedFile.size() / 900, 1u + 8u);
    expectSameRun(r);
    EXPECT_NE(r.script.find("clock "), std::string::npos);
}

TEST(Recording, RandomDotsHeldFallWhereTheyFell) {
    RoundTrip r = recordAndReplay(
        thenSaveAndQuit({typed(1050, "a"), typed(1100, "e"), moveTo(1200, 405, 131), buttons(1250, 1),
                         buttons(2650, 0), moveTo(2700, 405, 71), buttons(2750, 1), buttons(2800, 0)},
                        3000, "DOTS"),
        "DOTS.ico");
    int dots = 0;
    for (size_t i = 900; i < r.recordedFile.size(); ++i) dots += r.recordedFile[i] != 16;
    EXPECT_GE(dots, 8);
    expectSameRun(r);
}

TEST(Recording, AFastDragPaintsTheSameCells) {
    std::vector<Input> inputs = {typed(1050, "a"), typed(1100, "e"), moveTo(1200, 35, 155), buttons(1210, 1)};
    // Across the grid and back in large jumps, one a millisecond.
    const uint16_t path[][2] = {{325, 185}, {45, 345}, {315, 75}, {175, 355}, {35, 65}};
    uint64_t at = 1211;
    for (auto& p : path) inputs.push_back(moveTo(at++, p[0], p[1]));
    inputs.push_back(buttons(at + 5, 0));
    inputs.push_back(moveTo(at + 50, 405, 71));
    inputs.push_back(buttons(at + 60, 1));
    inputs.push_back(buttons(at + 70, 0));
    RoundTrip r = recordAndReplay(thenSaveAndQuit(inputs, at + 300, "DRAG"), "DRAG.ico");
    int painted = 0;
    for (size_t i = 900; i < r.recordedFile.size(); ++i) painted += r.recordedFile[i] == 1;
    EXPECT_GE(painted, 5);
    expectSameRun(r);
}

// Taps whose press and release came together, on Add blank, on a cell, in
// the editor and on its Save, with a key right behind one: each acts as a
// click, in the recorded run and in its replay alike.
TEST(Recording, TapsActAsClicksAndReplayAsThem) {
    std::vector<Input> inputs = {tap(1100, 469, 435), tap(1150, 469, 435), tap(1200, 15, 15), typed(1200, "e")};
    inputs.push_back(tap(1300, 75, 105));
    inputs.push_back(tap(1301, 175, 205));
    inputs.push_back(tap(1302, 405, 71));
    RoundTrip r = recordAndReplay(thenSaveAndQuit(inputs, 1600, "TAPS"), "TAPS.ico");
    ASSERT_EQ(r.recordedFile.size(), 3u * 900);  // the leading record and two icons
    int painted = 0;
    for (size_t i = 900; i < 1800; ++i) painted += r.recordedFile[i] == 1;
    EXPECT_EQ(painted, 2) << "icon 1, edited with two taps and saved with a third";
    expectSameRun(r);
    EXPECT_NE(r.script.find("press left\n+ release left"), std::string::npos) << r.script;
}

}  // namespace
}  // namespace vexilo::testing
