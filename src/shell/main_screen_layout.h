// Where everything on the main screen lies, read by its drawing and by its
// hit tests alike. The grid's cells are in library/grid_view.h, which the
// cell drawing reads, its clicks and moves in shell/grid_paging.h; the menu
// bar is the bottom panel.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "shell/grid_paging.h"
#include "ui/rect.h"
#include "ui/viewport.h"

namespace vexilo {

inline constexpr int MenuButtons = 11;
// Character k is the command letter of button k.
inline constexpr std::string_view commandKeys = "LSFXERDUCAQ";

// Button k's raised face, in the menu bar's own coordinates.
constexpr Rect menuButtonFace(int k) { return {50 * k + 1, 1, 50 * k + 40, 30}; }
constexpr uint8_t menuButtonSlot(int k) { return static_cast<uint8_t>(k % 5 + 1); }
// The screen rectangle a click on button k must hit: it starts one pixel
// left of and above the face, and stops two short of its right and bottom.
constexpr Rect menuButtonClick(int k) { return {50 * k, BottomPanelTop, 50 * k + 38, BottomPanelTop + 29}; }

// Button k's label line `line` (0..2), in the menu bar's coordinates.
constexpr int menuLabelX(int k) { return 50 * k + 5; }
constexpr int menuLabelY(int line) { return 4 + 8 * line; }

// The three label lines of each menu button, in button order.
inline constexpr std::array<std::array<std::string_view, 3>, MenuButtons> MenuLabels = {{
    {"Load/", "Merge", "Icons"},
    {"Save", "Icons", ""},
    {"List", "Files", ""},
    {"Export", "Icon", ""},
    {"Edit", "Icon", ""},
    {"Redraw", "Entire", "Screen"},
    {"Delete", "Icon", ""},
    {" Un-", "delete", "Icon"},
    {"Clear", " All", "Icons"},
    {"Add", "Blank", "Icon"},
    {"Quit", "VEXI-", "LO"},
}};

// The program's name and version at the menu bar's right end.
struct MenuText {
    int x, y;
    std::string_view text;
};
inline constexpr MenuText MenuTitle = {548, 0, "Vexilo"};
inline constexpr MenuText MenuVersion = {555, 25, "Ver. 1.1"};

// Everything above the menu bar: what a move of the view clears.
inline Rect gridArea() {
    Rect area = fullScreenArea();
    area.y2 = BottomPanelTop - 1;
    return area;
}

}  // namespace vexilo
