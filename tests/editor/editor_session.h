// Runs the editor in-process on a script: a fresh screen and work file in a
// temporary directory, a ScriptHost attached, and the run ending either by
// the editor's return or by the script running out (HostClosed).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "editor/editor.h"
#include "support/program_workspace.h"
#include "host/script_host.h"
#include "library/icon_record.h"
#include "library/work_file.h"
#include "ui/graph/graph.h"
#include "ui/host_link.h"
#include "ui/input_poll.h"
#include "ui/mouse.h"

namespace vexilo::testing {

// A ScriptHost that lets a test act at every waiting point, before the
// script's own step: press both buttons in one instant, or watch the screen.
class HookedHost : public ScriptHost {
public:
    explicit HookedHost(std::string_view script) : ScriptHost(Text{script}) {}
    std::function<void(HookedHost&, int waitIndex)> onWait;
    int waits = 0;

    void wait(const Frame& frame, int maxMs) override {
        if (onWait) onWait(*this, waits);
        ++waits;
        ScriptHost::wait(frame, maxMs);
    }
    // As a real host does, taking input during a Delay and at a pump.
    std::function<void(HookedHost&)> onDelay, onPump;
    void delay(const Frame& frame, int ms) override {
        ScriptHost::delay(frame, ms);
        if (onDelay) onDelay(*this);
    }
    void pump() override {
        ScriptHost::pump();
        if (onPump) onPump(*this);
    }
    // The pointer to (x, y), then each button that differs from `buttons`
    // pressed or released there, all in one instant.
    void setButtons(uint16_t buttons, uint16_t x, uint16_t y) {
        input_.applyMotion(x, y);
        for (uint16_t bit : {1, 2, 4})
            if ((input_.buttonsHeld() & bit) != (buttons & bit)) input_.applyButton(bit, (buttons & bit) != 0, x, y);
    }
};

class EditorSession : public ProgramWorkspace {
protected:
    void TearDown() override {
        ProgramWorkspace::TearDown();
        host_.reset();
    }

    static IconImage pictureOf(const std::function<uint8_t(int, int)>& paint) {
        IconImage p;
        for (int x = 1; x <= IconSize; ++x)
            for (int y = 1; y <= IconSize; ++y) p.at(x, y) = paint(x, y);
        return p;
    }
    static IconImage blankPicture() {
        return pictureOf([](int, int) { return ClearPixel; });
    }
    using ProgramWorkspace::appendPicture;
    static void appendPicture(const IconImage& p, uint8_t deleted = 0) {
        appendPicture([&p](int x, int y) { return p.at(x, y); }, deleted);
    }

    // Runs editIcon(n); true when it returned, false when the script ran out.
    bool runEditor(std::string_view script, int32_t n = 1,
                   std::function<void(HookedHost&, int)> onWait = {},
                   std::function<void(HookedHost&)> beforeEntry = {}) {
        detachHost();
        host_.emplace(script);
        host_->onWait = std::move(onWait);
        attachHost(*host_);
        mouseReset();
        if (beforeEntry) beforeEntry(*host_);
        try {
            editIcon(n);
            return true;
        } catch (const HostClosed&) {
            return false;
        }
    }

    static std::string workFileBytes() {
        std::ifstream in(workFileName, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The colour inside a magnified cell, off its X: black for a clear pixel.
    static int cellColour(int x, int y) { return pixel(10 * x + 25, 10 * y + 53); }

    // The slot a colour box shows: its fill colour mapped back, or ClearPixel for the X.
    static int boxSlot(int top) {
        if (pixel(520, top + 10) == White && pixel(530, top + 10) == Black) return ClearPixel;
        const int c = pixel(530, top + 10);
        for (int s = 0; s < 16; ++s)
            if (colourMap[s] == c) return s;
        return -1;
    }

    std::optional<HookedHost> host_;
};

}  // namespace vexilo::testing
