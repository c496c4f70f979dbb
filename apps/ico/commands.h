// The tool's commands over the PNG library and the icon-file streams.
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
    std::string eachDir;          // not empty: one PNG per icon in this directory, no sheet
    int scale = 1, columns = 21;  // as many columns as the main screen's grid
    bool leading = false, transparent = true;
};
void runToPng(const ToPngOptions& options);

// One icon, by its number as the program counts them, as a Windows icon
// file or as an SVG image.
void runToWinIco(const std::string& input, int64_t number, const std::string& output);
void runToSvg(const std::string& input, int64_t number, const std::string& output);

// The shown colours as a palette for other editors, its format from the
// output's extension (checked by the caller).
void runPalette(const std::string& output);

// Interlaced images are held whole until their last pass: 900 bytes a tile,
// at most this much.
inline constexpr uint64_t MaxInterlacedTileBytes = 64u << 20;
void runFromPng(const std::vector<std::string>& inputs, const std::string& output);

void runMerge(const std::vector<std::string>& inputs, const std::string& output);

}  // namespace vexilo
