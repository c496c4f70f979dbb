// A fresh screen and an empty work file in a temporary directory, for tests
// that draw and run commands in-process.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "host/script_host.h"
#include "support/program_workspace.h"

#include "library/command_state.h"
#include "library/grid_cell.h"
#include "library/icon_record.h"
#include "library/work_file.h"
#include "ui/graph/graph.h"
#include "ui/host_link.h"
#include "ui/input_poll.h"
#include "ui/mouse.h"

namespace vexilo::testing {

// A script host that lets a test act on the screen after a chosen step has
// been applied, as if something had happened while the program waited.
class HookedScriptHost : public ScriptHost {
public:
    using ScriptHost::ScriptHost;
    void wait(const Frame& frame, int maxMs) override {
        ++waits;
        ScriptHost::wait(frame, maxMs);
        if (afterStep && !fired && stepsLeft() == afterStepsLeft && nowMs() >= afterMs) {
            fired = true;
            afterStep();
        }
    }
    // Runs once, at the first waiting point that leaves this many steps, at
    // or after this time.
    size_t afterStepsLeft = 0;
    uint64_t afterMs = 0;
    std::function<void()> afterStep;
    bool fired = false;
    // Waiting points, and titles set: the main screen's loop sets the title
    // once a pass.
    int waits = 0, titles = 0;
    void setTitle(std::string_view title) override {
        ++titles;
        ScriptHost::setTitle(title);
    }
};

class ScreenFixture : public ProgramWorkspace {
protected:
    // Attaches a script host made from the script text, with nothing seen of
    // it yet and no button held.
    HookedScriptHost& attachScript(std::string_view script) {
        host_ = std::make_unique<HookedScriptHost>(ScriptHost::Text{script});
        attachHost(*host_);
        resetInputPoll();
        mouseReset();
        return *host_;
    }

    // Runs f until the script ends; false when f returned before that.
    static bool runsToScriptEnd(const std::function<void()>& f) {
        try {
            f();
        } catch (const HostClosed&) {
            return true;
        }
        return false;
    }

    static void appendBlank(uint8_t deleted = 0) {
        appendPicture([](int, int) { return ClearPixel; }, deleted);
    }
    static void appendFilled(uint8_t slot, uint8_t deleted = 0) {
        appendPicture([slot](int, int) { return slot; }, deleted);
    }

    // Paints the screen square x1..x2 by y1..y2 in one colour, whatever the viewport.
    static void paintScreen(int x1, int y1, int x2, int y2, int colour) {
        SetViewPort(0, 0, GetMaxX(), GetMaxY(), true);
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) PutPixel(x, y, colour);
    }

    // Counts the pixels of one colour in a screen rectangle.
    static int countColour(int x1, int y1, int x2, int y2, int colour) {
        int n = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) n += pixel(x, y) == colour;
        return n;
    }

    // Both frame rings of icon n's cell in the selection colours.
    static bool framed(int32_t n) {
        const int x = cellX(n), y = cellY(n);
        return pixel(x + 1, y + 1) == LightGreen && pixel(x + 30, y + 30) == LightGreen &&
               pixel(x + 2, y + 2) == Yellow && pixel(x + 29, y + 29) == Yellow;
    }

    static std::string screenCopy() {
        return std::string(reinterpret_cast<const char*>(graph::pixels()), ScreenWidth * ScreenHeight);
    }

    std::unique_ptr<HookedScriptHost> host_;
};

}  // namespace vexilo::testing
