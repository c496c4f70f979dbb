// Draws a sheet of the graphics library's primitives and both fonts at the
// sizes the program uses into a PNG, for looking at glyphs and lines.
//
//     graph_demo [OUT.png]      (default graph_demo.png)
#include <cstdio>
#include <string>

#include "host/png_snapshot.h"
#include "ui/graph/graph.h"

using namespace vexilo;

namespace {

// Every code 32..127 on a fixed 12-pixel pitch, 32 to a row, and the same
// codes as running text below it.
void characterSheet(int x, int y) {
    // The style has to be set before the loop, since both the grid and the running lines below use
    // it.
    SetTextStyle(SmallFont, HorizDir, 4);
    for (int code = 32; code <= 127; ++code) {
        const char ch = static_cast<char>(code);
        const int i = code - 32;
        SetColor(DarkGray);
        // The frame lies one pixel outside the glyph's origin. Code 65 gives i = 33, so column 1
        // and row 1: the glyph starts at (x + 12, y + 12) and its frame runs from (x + 11, y + 11)
        // to (x + 18, y + 20), clear of the next frame at x + 23.
        Rectangle(x + 12 * (i % 32) - 1, y + 12 * (i / 32) - 1, x + 12 * (i % 32) + 6, y + 12 * (i / 32) + 8);
        SetColor(White);
        OutTextXY(x + 12 * (i % 32), y + 12 * (i / 32), std::string_view(&ch, 1));
    }
    char line[32];
    for (int row = 0; row < 3; ++row) {
        for (int i = 0; i < 32; ++i) line[i] = static_cast<char>(32 + 32 * row + i);
        // The grid's last frames end at y + 32, so the running text starts below them. The buffer
        // has no terminator, hence the explicit length; row 2 ends with 32 + 64 + 31 = 127.
        OutTextXY(x, y + 40 + 10 * row, std::string_view(line, 32));
    }
}

void sampleTexts(int x, int y) {
    SetTextStyle(SmallFont, HorizDir, 4);
    SetColor(LightMagenta);
    const std::string_view heading = "Icon Editor Commands";
    OutTextXY(x, y, heading);
    // TextWidth measures in the current style, so the underline fits the heading only while that
    // style stays set.
    Line(x, y + 10, x + TextWidth(heading), y + 10);
    SetColor(White);
    OutTextXY(x + 10, y + 20, "F - Fill icon with left color");
    OutTextXY(x + 10, y + 30, "S - Save changes and exit");
    SetColor(LightRed);
    OutTextXY(x, y + 45, "Left Button Color :");
    OutTextXY(x, y + 55, "Right Button Color:");
    SetColor(Yellow);
    OutTextXY(x, y + 70, "X=7, Y=12   File name: C:\\ICONS\\LIB.ICO");
    OutTextXY(x, y + 80, "The quick brown fox jumps over the lazy dog.");
    OutTextXY(x, y + 90, "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG!");
    OutTextXY(x, y + 100, "Bytes 128+: \x80\xe9\xff (boxes)");
    SetTextStyle(SmallFont, HorizDir, 5);
    SetColor(LightGreen);
    OutTextXY(x, y + 115, "Ver. 1.1   Small size 5: Sphinx of black quartz");
    SetTextStyle(GothicFont, HorizDir, 2);
    SetColor(LightCyan);
    OutTextXY(x, y + 135, "Gothic size 2: Vexilo Abcdefg");
    SetTextStyle(GothicFont, HorizDir, 4);
    OutTextXY(x, y + 165, "Gothic 4: Quartz");
}

void shapes(int x, int y) {
    SetColor(LightBlue);
    Rectangle(x + 130, y + 60, x + 180, y);  // given inverted
    SetColor(Yellow);
    // A fan from one point: k = 0 ends straight above it at y, k = 20 at (x + 210, y + 10), and k
    // = 60 level with it at x + 250.
    for (int k = 0; k <= 60; k += 10) Line(x + 190, y + 30, x + 190 + k, y + 30 - (60 - k) / 2);
    SetColor(White);
    Rectangle(x, y, x + 120, y + 60);
    Line(x + 10, y + 10, x + 110, y + 50);
    Line(x + 10, y + 50, x + 110, y + 10);
    SetFillPattern(solidPattern, Green);
    FloodFill(x + 60, y + 5, White);  // the top wedge of the crossed box
    SetFillPattern(FillPattern{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}, Red);
    // The seed is the middle of the inverted rectangle, and the border colour must be the one its
    // outline was drawn in, or the fill would not stop there.
    FloodFill(x + 155, y + 30, LightBlue);
}

// The bottom panel as the main screen lays it out.
void menuBar() {
    // From here coordinates count from the panel's corner, so y = 0 is screen row 421, and the
    // clear below leaves the sheet above untouched.
    SetViewPort(0, 421, GetMaxX(), GetMaxY(), true);
    ClearViewPort();
    SetTextStyle(GothicFont, HorizDir, 2);
    SetColor(Red);
    OutTextXY(548, 0, "Vexilo");
    SetTextStyle(SmallFont, HorizDir, 5);
    SetColor(LightGreen);
    OutTextXY(555, 25, "Ver. 1.1");
    SetTextStyle(SmallFont, HorizDir, 4);
    static const char* const labels[11][3] = {
        {"Load/", "Merge", "Icons"}, {"Save", "Icons", ""}, {"List", "Files", ""},
        {"Export", "Icon", ""}, {"Edit", "Icon", ""}, {"Redraw", "Entire", "Screen"},
        {"Delete", "Icon", ""}, {" Un-", "delete", "Icon"}, {"Clear", " All", "Icons"},
        {"Add", "Blank", "Icon"}, {"Quit", "VEXI-", "LO"}};
    for (int k = 0; k <= 10; ++k) {
        SetColor(White);
        Rectangle(50 * k + 1, 1, 50 * k + 40, 30);
        SetFillPattern(solidPattern, LightGray);
        // The white outline has to be there first to hold the fill, and the labels come after it
        // because the fill would paint over black text.
        FloodFill(50 * k + 3, 3, White);
    }
    SetColor(Black);
    for (int line = 0; line < 3; ++line)
        for (int k = 0; k <= 10; ++k) OutTextXY(50 * k + 5, 4 + 8 * line, labels[k][line]);
    SetViewPort(0, 0, GetMaxX(), GetMaxY(), true);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string out = argc > 1 ? argv[1] : "graph_demo.png";
    int driver = VGA, mode = VGAHi;
    InitGraph(driver, mode, "");
    characterSheet(10, 10);
    sampleTexts(10, 90);
    shapes(400, 90);
    // Text clipped by a small viewport: only its inside shows.
    SetViewPort(400, 200, 470, 215, true);
    SetColor(White);
    // The viewport is 470 - 400 = 70 wide and 215 - 200 = 15 high, so this frame is its outermost
    // pixels.
    Rectangle(0, 0, 70, 15);
    SetTextStyle(SmallFont, HorizDir, 4);
    OutTextXY(-8, 4, "clipped text runs out");
    SetViewPort(0, 0, GetMaxX(), GetMaxY(), true);
    menuBar();
    // The snapshot is taken once everything is drawn; a nonzero result means the file was not
    // written and becomes exit status 1.
    if (writePngSnapshot(out, graph::frame(false)) != 0) {
        std::fprintf(stderr, "graph_demo: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
