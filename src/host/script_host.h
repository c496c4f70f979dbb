// A headless, deterministic host driven by a script, one step per line:
//   key TEXT | key NAME | key code N [M] | move X Y | press B | release B |
//   click X Y [B] | wheel N | hold MS | idle N | clock MS | snap FILE.png |
//   title TEXT | close | mouse absent
// (B is left, right or middle; '#' starts a comment line; a key text that
// begins with "code " is always the code form). A step is applied at a
// waiting point, one step per waiting point; "poll N STEP" applies it at the
// N-th busy poll (or Delay) after the last waiting point instead, and
// "+ STEP" together with the step before it. The button of a click is
// released at the next waiting point, which applies nothing else; so does
// each later part of a text longer than the keyboard buffer, as long as the
// program reads keys. Time is virtual: only delay, hold and clock move it.
// The end of the script is a close request.
//
// The whole script is checked before anything runs, then read again step by
// step as the program takes them: its length is bounded only per line.
#pragma once

#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"

namespace vexilo {

// The name a script gives a key ("Enter", "F1"), or empty when it has none.
std::string_view scriptKeyName(bool extended, uint8_t code);
// Whether a key text would be read as a key's name instead.
bool isScriptKeyName(std::string_view text);

// A script that cannot run; line 0 means the file itself.
struct ScriptError : std::exception {
    ScriptError(int line, std::string message);
    const char* what() const noexcept override { return message.c_str(); }
    int line;
    std::string message;
};

struct ToneEntry {
    uint64_t startMs;
    unsigned hz;
    uint64_t durationMs;
    bool operator==(const ToneEntry&) const = default;
};

class ScriptHost : public Host {
public:
    static constexpr size_t MaxLineBytes = 4096;

    struct Text {
        std::string_view script;
    };
    struct Options {
        // A file name no snapshot may have, whatever its letter case and
        // directory, nor reach through a link: the program's work file.
        std::string refusedSnapName;
    };
    // A regular file only; throws ScriptError.
    explicit ScriptHost(const std::string& path, Options options = {});
    explicit ScriptHost(Text text, Options options = {});
    ~ScriptHost() override;

    bool pointerAvailable() override { return !mouseAbsent_; }
    void openDisplay() override { displayOpen_ = true; }
    void closeDisplay() override { displayOpen_ = false; }
    void pump() override;
    void wait(const Frame& frame, int maxMs) override;
    void delay(const Frame& frame, int ms) override;
    uint64_t nowMs() override { return clockMs_; }
    void warpPointer(uint16_t x, uint16_t y) override;
    void tone(unsigned hz) override;
    void silence() override;
    void setTitle(std::string_view title) override { title_ = title; }

    const std::string& title() const { return title_; }
    // The title steps that found another title, in order.
    struct TitleMismatch {
        int line;
        std::string expected, actual;
    };
    const std::vector<TitleMismatch>& titleMismatches() const { return titleMismatches_; }

    bool displayOpen() const { return displayOpen_; }
    size_t stepsLeft() const { return stepCount_ - stepsTaken_; }
    // Every tone so far; one still sounding lasts up to now.
    std::vector<ToneEntry> tones() const;
    // The tone log as lines "START HZ DURATION"; false when it cannot be written.
    bool writeToneLog(const std::string& path) const;
    // Snapshots that could not be written, in order.
    const std::vector<std::string>& failedSnapshots() const { return failedSnapshots_; }
    // The line of a step meant for a busy poll that the program never made
    // (it reached a waiting point first), which ended the run; 0 if none.
    int strayLine() const { return strayLine_; }

    enum class Op : uint8_t { Keys, Move, Press, Release, Click, Hold, Idle, Clock, Snap, Close, Wheel, Title };
    struct Step {
        Op op;
        int line;
        std::string bytes;  // Keys: the codes; Snap: the path; Title: the text
        uint16_t x = 0, y = 0;
        uint16_t button = 0;  // button bit
        uint64_t ms = 0;      // Hold, Clock: ms; Idle: waiting points
        uint32_t poll = 0;    // 0: at a waiting point; N: at the N-th busy poll after one
        bool together = false;  // "+": at the same point as the step before
        int32_t notches = 0;    // Wheel
    };

    class Reader;

private:
    void start();
    void checkClosed();
    const Step* peek();
    void take();
    // Applies the next step and those that come together with it.
    void applyGroup(const Frame* frame);
    void apply(const Step& step, const Frame* frame);
    void snap(const std::string& path, const Frame& frame);
    void atBusyPoll(const Frame* frame);

    std::unique_ptr<Reader> reader_;
    std::optional<Step> peeked_;
    size_t stepCount_ = 0, stepsTaken_ = 0;
    Options options_;
    bool mouseAbsent_ = false;
    bool displayOpen_ = false;
    bool closed_ = false;
    int strayLine_ = 0;
    // Codes of a text longer than the keyboard buffer still to be typed.
    std::string pendingKeys_;
    size_t pushKeys(std::string_view codes);
    uint16_t pendingRelease_ = 0;
    bool holding_ = false;
    uint64_t holdEndMs_ = 0;
    uint64_t idleLeft_ = 0;
    uint32_t busyPolls_ = 0;  // since the last waiting point
    uint64_t clockMs_ = 0;
    std::vector<ToneEntry> tones_;
    bool sounding_ = false;
    std::vector<std::string> failedSnapshots_;
    std::string title_{"Vexilo"};
    std::vector<TitleMismatch> titleMismatches_;
};

}  // namespace vexilo
