// The program's state made fresh for one in-process test: every module's
// globals as at program start (resetProgramState), a temporary directory as
// the current one, graphics mode on a black screen and an empty work file.
#pragma once

#include <gtest/gtest.h>
#include <functional>
#include <optional>
#include <string>

#include "library/icon_record.h"
#include "library/work_file.h"
#include "shell/program.h"
#include "support/temp_dir.h"
#include "ui/graph/graph.h"

namespace vexilo::testing {

class ProgramWorkspace : public ::testing::Test {
protected:
    void SetUp() override {
        temp_.emplace("workspace");
        dir_ = temp_->path().string();
        inDir_.emplace(temp_->path());
        resetProgramState();
        int driver = VGA, mode = VGAHi;
        InitGraph(driver, mode, "");
        SetTextStyle(SmallFont, HorizDir, 4);  // as the main screen leaves it
        createWorkFile();
    }

    void TearDown() override {
        resetProgramState();
        inDir_.reset();
        temp_.reset();
    }

    static int pixel(int x, int y) { return graph::pixelAt(x, y); }

    // Appends an icon whose pixel (x, y) is paint(x, y).
    static void appendPicture(const std::function<uint8_t(int, int)>& paint, uint8_t deleted = 0) {
        for (int x = 1; x <= IconSize; ++x)
            for (int y = 1; y <= IconSize; ++y) recordBuffer.pixels.at(x, y) = paint(x, y);
        recordBuffer.deleted = deleted;
        appendIcon();
    }

    std::string dir_;

private:
    std::optional<TempDir> temp_;
    std::optional<ScopedChdir> inDir_;
};

}  // namespace vexilo::testing
