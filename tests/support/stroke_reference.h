// What a straight stroke between two sampled pointer positions must paint,
// worked out apart from the program: the pixels of the ideal line, each
// pixel along the longer axis with the other coordinate rounded to the
// nearest pixel, and the editor cells of those pixels. A line that falls
// exactly halfway between two pixels has no one answer: it is refused, so a
// case must be chosen that has none.
#pragma once

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace vexilo::testing {

using CellList = std::vector<std::pair<int, int>>;

inline std::vector<std::pair<int, int>> idealLinePixels(int x0, int y0, int x1, int y1) {
    const int dx = x1 - x0, dy = y1 - y0;
    const int n = std::max(std::abs(dx), std::abs(dy));
    std::vector<std::pair<int, int>> out;
    for (int t = 0; t <= n; ++t) {
        const bool wide = std::abs(dx) >= std::abs(dy);
        const int along = wide ? x0 + (dx >= 0 ? t : -t) : y0 + (dy >= 0 ? t : -t);
        if ((wide ? dx : dy) == 0) {  // a single point
            out.push_back({x0, y0});
            continue;
        }
        // The other coordinate is n / d exactly.
        long n = wide ? long{y0} * dx + long{along - x0} * dy : long{x0} * dy + long{along - y0} * dx;
        long d = wide ? dx : dy;
        if (d < 0) {
            n = -n;
            d = -d;
        }
        if (((2 * n) % (2 * d) + 2 * d) % (2 * d) == d)
            throw std::invalid_argument("the line falls halfway between two pixels");
        const long a = 2 * n + d, b = 2 * d;  // round(n / d) = floor(a / b)
        const long rounded = a >= 0 ? a / b : -((-a + b - 1) / b);
        out.push_back(wide ? std::pair<int, int>{along, static_cast<int>(rounded)}
                           : std::pair<int, int>{static_cast<int>(rounded), along});
    }
    return out;
}

// The editor's cells under those pixels, in order, each once; the grid is
// (30, 60)-(329, 359), cell x from (px - 20) / 10.
inline CellList editorCellsOf(const std::vector<std::pair<int, int>>& pixels) {
    CellList cells;
    for (auto [x, y] : pixels) {
        if (x < 30 || x > 329 || y < 60 || y > 359) continue;
        const std::pair<int, int> c{(x - 20) / 10, (y - 50) / 10};
        bool seen = false;
        for (const auto& d : cells) seen = seen || d == c;
        if (!seen) cells.push_back(c);
    }
    return cells;
}

// One line of tests/host/stroke_cases.txt.
struct StrokeCase {
    int fromX, fromY, toX, toY;
    CellList cells;
};

inline std::vector<StrokeCase> readStrokeCases(const std::string& path) {
    std::ifstream in(path);
    std::vector<StrokeCase> cases;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        StrokeCase c;
        std::string colon, cell;
        words >> c.fromX >> c.fromY >> c.toX >> c.toY >> colon;
        while (words >> cell) {
            const size_t comma = cell.find(',');
            c.cells.push_back({std::stoi(cell.substr(0, comma)), std::stoi(cell.substr(comma + 1))});
        }
        cases.push_back(c);
    }
    return cases;
}

}  // namespace vexilo::testing
