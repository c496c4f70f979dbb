// The tool's four commands over the PNG library and the icon-file streams.
// Each throws ToolFailure on bad data or a file error.
#pragma once

#include <string>
#include <vector>

#include "files/icon_format.h"

namespace vexilo {

// Prints a line per file; a file that cannot be read is reported and the
// others still described. Returns the exit status.
int runInfo(const std::vector<std::string>& files);

struct ToPngOptions {
    std::string input, output;
    int scale = 1, columns = 21;  // as many columns as the main screen's grid
    bool leading = false, transparent = true;
};
void runToPng(const ToPngOptions& options);

// Interlaced images are held whole until their last pass: 900 bytes a tile,
// at most this much.
inline constexpr uint64_t MaxInterlacedTileBytes = 64u << 20;
void runFromPng(const std::vector<std::string>& inputs, const std::string& output);

void runMerge(const std::vector<std::string>& inputs, const std::string& output);

}  // namespace vexilo
