// A headless, deterministic host driven by a script in the language of
// host/script_language.h. A step is applied at a waiting point, one step
// per waiting point; a "poll N" step at the N-th busy poll (or Delay) after
// the last waiting point instead, and a "+" step together with the step
// before it. The button of a click is released at the next waiting point,
// which applies nothing else; so does each later part of a text longer than
// the keyboard buffer, as long as the program reads keys. Time is virtual:
// only delay, hold and clock move it. The end of the script is a close
// request.
//
// A script file is read once, whole, and checked before anything runs; the
// run takes the steps of that reading. A snapshot goes beneath the directory
// the host was made in (host/snapshot_target.h), and replaces no file there
// but its own earlier snapshots unless the options allow it.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/host.h"
#include "host/script_language.h"
#include "host/snapshot_target.h"

namespace vexilo {

struct ToneEntry {
    uint64_t startMs;
    unsigned hz;
    uint64_t durationMs;
    bool operator==(const ToneEntry&) const = default;
};

struct ScriptHostOptions {
    ScriptRules rules = {};
    // Whether a snapshot may replace a file that was there before the run.
    bool overwriteSnapshots = false;
};

class ScriptHost : public Host {
public:
    struct Text {
        std::string_view script;
    };
    using Options = ScriptHostOptions;
    // A regular file only, read whole (readScriptFile); throws ScriptError.
    // A snapshot that cannot be written where it names is a ScriptError of
    // its line too.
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
    // The snap steps, in order: what a run will write.
    struct Snapshot {
        int line;
        std::string name;
        std::string problem;  // why it could not be written; empty in the list of snap steps
        bool operator==(const Snapshot&) const = default;
    };
    const std::vector<Snapshot>& snapSteps() const { return snapSteps_; }
    // Snapshots that could not be written, in order.
    const std::vector<Snapshot>& failedSnapshots() const { return failedSnapshots_; }
    // The line of a step meant for a busy poll that the program never made
    // (it reached a waiting point first), which ended the run; 0 if none.
    int strayLine() const { return strayLine_; }

private:
    using Op = StepOp;
    using Step = ScriptStep;

    void start(std::string script);
    void checkSnapshot(const Step& step);
    void checkClosed();
    const Step* peek();
    void take();
    // Applies the next step and those that come together with it.
    void applyGroup(const Frame* frame);
    void apply(const Step& step, const Frame* frame);
    void snap(const Step& step, const Frame& frame);
    void atBusyPoll(const Frame* frame);

    std::unique_ptr<ScriptReader> reader_;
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
    SnapshotRoot snapshotRoot_;
    std::vector<Snapshot> snapSteps_;
    std::vector<Snapshot> failedSnapshots_;
    // The files this run's snapshots made, which later ones may replace.
    std::set<std::pair<dev_t, ino_t>> ownSnapshots_;
    std::string title_{"Vexilo"};
    std::vector<TitleMismatch> titleMismatches_;
};

}  // namespace vexilo
