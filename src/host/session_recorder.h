// A host that records what the program takes in from another host, as a
// script for the scripted host that hands the program the same input, the
// same clock readings and the same close request at the same points:
// waiting points, busy polls and the ends of Delays. The program sees the
// inner host unchanged (its clock as read at the last call, as SdlHost's).
//
// The script is written as the run goes, a point at a time, each flushed,
// so that a crash keeps what came before it.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/script_language.h"

namespace vexilo {

class SessionRecorder : public Host {
public:
    // Writes to out, which it does not close; header lines become comments
    // at the top, before any step.
    SessionRecorder(Host& inner, std::FILE* out, const std::vector<std::string>& header);
    ~SessionRecorder() override;
    SessionRecorder(const SessionRecorder&) = delete;
    SessionRecorder& operator=(const SessionRecorder&) = delete;

    bool pointerAvailable() override;
    bool displayAvailable() override { return inner_.displayAvailable(); }
    void openDisplay() override { inner_.openDisplay(); }
    void closeDisplay() override { inner_.closeDisplay(); }
    void pump() override;
    void wait(const Frame& frame, int maxMs) override;
    void delay(const Frame& frame, int ms) override;
    uint64_t nowMs() override;
    void warpPointer(uint16_t x, uint16_t y) override;
    void tone(unsigned hz) override { inner_.tone(hz); }
    void silence() override { inner_.silence(); }
    void setTitle(std::string_view title) override { inner_.setTitle(title); }

    // Writes what is still held back (the last point's steps). Also done by
    // the destructor.
    void finish();
    // The errno of the first write that failed, 0 if none; after it nothing
    // more is written.
    int writeError() const { return writeError_; }

private:
    enum class Call { Busy, Wait };
    template <class F>
    void call(Call kind, F&& f);
    void takeFromInner();
    void addKeys(const std::string& codes);
    void addMove(PointerPosition at);
    void addStep(ScriptStep step) { group_.push_back(std::move(step)); }
    void writeGroup();
    void writeLine(const std::string& line);

    Host& inner_;
    std::FILE* out_;
    int writeError_ = 0;
    bool absentWritten_ = false;

    uint64_t startMs_ = 0;
    uint64_t clockMs_ = 0;        // the program's clock since the start
    uint64_t replayClockMs_ = 0;  // the replay's, moved by clock steps and Delays

    // The steps of the last call, held until the next one begins, as the
    // program may still read the clock after it.
    std::vector<ScriptStep> group_;
    Call groupCall_ = Call::Busy;
    uint32_t groupPoll_ = 0;
    uint32_t busyCalls_ = 0;  // since the last waiting point
    uint64_t idleWaits_ = 0;  // waiting points with nothing, not yet written
};

}  // namespace vexilo
