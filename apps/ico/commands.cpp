/*
 * Carries each command from opening its inputs to committing its output. Pictures are pulled one
 * at a time from an IconInput, or arrive from a SheetTiler while PNG rows are decoded, and go on
 * to a PNG encoder, an icon file or a buffer written whole. Counts, headers and names that may be
 * refused are looked at before the output object exists, and commit() comes only after the last
 * picture, so an exception on the way leaves without it. runInfo() catches ToolFailure file by
 * file; the other commands let it pass to their caller.
 */
#include "ico/commands.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>

#include "ico/failure.h"
#include "ico/icon_input.h"
#include "ico/icon_names.h"
#include "ico/input_file.h"
#include "ico/output_file.h"
#include "ico/palette_file.h"
#include "ico/progress.h"
#include "ico/svg_icon.h"
#include "ico/win_icon.h"
#include "png/icon_sheet.h"

namespace vexilo {

// Pictures pass between the icon streams and the sheet classes without conversion, for instance
// from the tiler's callback straight into IconOutput::add(), so size, side and clear value have to
// agree.
static_assert(TileBytes == IconBytes && TileSide == IconSize && TileClear == ClearPixel,
              "a sheet's tile is an icon picture");

namespace {

using Picture = std::array<uint8_t, IconBytes>;

// Only exactly 1 takes the singular: 0 gives "0 icons".
std::string plural(int64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The decoder's fault chooses the text. For Source the reason is the errno kept by the InputFile,
// as the decoder only knows that its source failed; three faults have a message that stands alone,
// and the rest get a prefix. It throws on every path, so callers go on as if the decoder had
// succeeded.
[[noreturn]] void pngFailure(const InputFile& file, const PngDecoder& png) {
    switch (png.fault()) {
        case PngFault::Source: throw ToolFailure{file.path(), errorText(file.error())};
        case PngFault::NotPng:
        case PngFault::TooWide:
        case PngFault::PaletteIndex: throw ToolFailure{file.path(), png.message()};
        default: throw ToolFailure{file.path(), "bad PNG image: " + png.message()};
    }
}

// Reads an image's header: its grid, and whether it is interlaced.
SheetGrid gridOf(InputFile& file, PngDecoder& png) {
    // The header and the text values are asked for only after begin() has succeeded.
    if (!png.begin()) pngFailure(file, png);
    std::string error;
    std::optional<SheetGrid> grid =
        sheetGrid(png.header(), png.numberText(SheetScaleKey), png.numberText(SheetIconCountKey), error);
    if (!grid) throw ToolFailure{file.path(), error};
    // Refused from the header alone, before any row is decoded. At 900 bytes a tile the limit of
    // 67108864 bytes admits 74565 tiles. The message widens `across` first, so that the product is
    // formed in 64 bits.
    if (png.header().interlaced && SheetTiler::wholeImageBytes(*grid) > MaxInterlacedTileBytes)
        throw ToolFailure{file.path(), "interlaced image of " + std::to_string(uint64_t{grid->across} * grid->down) +
                                           " tiles is too large; save it without interlacing"};
    return *grid;
}

// The column count of the options plays no part here: a sheet of one icon has one column.
SheetLayout sheetOfOne(const ToPngOptions& o) {
    SheetLayout layout;
    layout.count = 1;
    layout.columns = 1;
    layout.scale = o.scale;
    layout.transparent = o.transparent;
    return layout;
}

// One PNG per icon: the same image and text chunks as a sheet of one icon,
// so that from-png reads each back as its icon.
void runToPngEach(const ToPngOptions& o) {
    IconInput in(o.input);
    if (in.count() <= 0) throw ToolFailure{o.input, "holds no icons"};
    struct stat st {};
    // stat() follows symbolic links, so a link to a directory is accepted.
    if (::stat(o.eachDir.c_str(), &st) != 0) throw ToolFailure{o.eachDir, errorText(errno)};
    if (!S_ISDIR(st.st_mode)) throw ToolFailure{o.eachDir, errorText(ENOTDIR)};
    const std::string base = iconFileBase(o.input);
    const std::string dir = o.eachDir.ends_with('/') ? o.eachDir : o.eachDir + "/";
    // Taken once from the whole count, so that every name of the run has the same width.
    const int digits = iconNumberDigits(in.count());
    // Every name first: one that cannot be written is refused before any
    // file is.
    for (int64_t n = 1; n <= in.count(); ++n) OutputSeries::check(dir + eachIconName(base, n, digits));
    OutputSeries out;
    Progress progress(o.eachDir, in.count());
    const SlotColours colours = shownSlotColours();
    Picture icon;
    // The input was opened without its leading record, so n, starting at 1, is also the number of
    // the icon just read.
    for (int64_t n = 1; in.next(icon); ++n) {
        out.begin(dir + eachIconName(base, n, digits));
        // A new encoder for each icon over the same series: out.begin() has to come first, since
        // the encoder's bytes go to whichever file the series has open.
        SheetEncoder sheet(out, colours);
        if (!sheet.begin(sheetOfOne(o)) || !sheet.addIcon(icon) || !sheet.finish()) {
            // A failed sink has the errno, which out.fail() reports; otherwise the fault is the
            // encoder's own and its message is used.
            if (sheet.sinkFailed()) out.fail();
            throw ToolFailure{dir + eachIconName(base, n, digits), "cannot write PNG: " + sheet.message()};
        }
        progress.step(n);
    }
    // Puts the last group in place; full groups before it were committed by out.begin() during the
    // loop.
    out.commit();
    progress.finish();
}

// Icon `number` of an icon file, or a failure that says how many there are.
Picture numberedIcon(const std::string& input, int64_t number) {
    IconInput in(input);
    Picture icon;
    // The count is held at 0 or above so that the message cannot show a negative number.
    if (!in.icon(number, icon))
        throw ToolFailure{input, "has no icon " + std::to_string(number) + ": it holds " +
                                     plural(std::max<int64_t>(in.count(), 0), "icon", "icons")};
    return icon;
}

// Takes data that is already complete, so a failure while building it comes before the output is
// begun.
void writeWhole(const std::string& output, const void* data, std::size_t size) {
    OutputFile out(output);
    if (!out.write(data, size)) out.fail();
    out.commit();
}

}  // namespace

// The try block is inside the loop: a failure sets the status to 1 for the whole run, and the next
// file is still described.
int runInfo(const std::vector<std::string>& files) {
    int status = 0;
    for (const std::string& path : files) {
        try {
            IconInput in(path);
            // The record and byte counts come from the file's size; only the out-of-range pixels
            // need the pictures read. The leading record is skipped, so its pixels are not
            // counted.
            IconFileSummary s = in.summary();
            Picture icon;
            while (in.next(icon)) countOutOfRange(s, icon);
            std::printf("%s: %s, %s, %s, %s outside 0..16\n", path.c_str(),
                        plural(s.records, "record", "records").c_str(), plural(s.icons, "icon", "icons").c_str(),
                        plural(s.trailingBytes, "trailing byte", "trailing bytes").c_str(),
                        plural(s.outOfRangePixels, "pixel", "pixels").c_str());
        } catch (const ToolFailure& f) {
            // stdout is buffered; flushing it keeps the lines in file order when both streams go
            // to the same place.
            std::fflush(stdout);
            std::fprintf(stderr, "vexilo-ico: %s: %s\n", f.file.c_str(), f.reason.c_str());
            status = 1;
        }
    }
    return status;
}

void runToPng(const ToPngOptions& o) {
    // The options for the output file, the columns and the leading record are not used on this
    // path.
    if (!o.eachDir.empty()) return runToPngEach(o);
    IconInput in(o.input, o.leading ? Leading::First : Leading::Skipped);
    if (in.count() <= 0) throw ToolFailure{o.input, o.leading ? "holds no records" : "holds no icons"};
    SheetLayout layout;
    layout.count = in.count();
    // Fewer icons than columns narrow the sheet: 5 icons with 21 columns give 5 columns. The
    // minimum is taken in 64 bits and is at most o.columns, so the cast back to int loses nothing.
    layout.columns = static_cast<int>(std::min<int64_t>(o.columns, in.count()));
    layout.scale = o.scale;
    layout.transparent = o.transparent;
    // Checked before the output is begun, so a sheet that is too large leaves the output alone.
    uint64_t width = sheetWidth(layout), height = sheetHeight(layout);
    if (width > MaxSheetWidth || height > MaxSheetHeight)
        throw ToolFailure{o.output, "a sheet of " + std::to_string(width) + "x" + std::to_string(height) +
                                        " pixels is too large (at most " + std::to_string(MaxSheetWidth) + " wide and " +
                                        std::to_string(MaxSheetHeight) +
                                        " high); use fewer icons, other --columns or a smaller --scale"};
    OutputFile out(o.output);
    SheetEncoder sheet(out, shownSlotColours());
    // Called on the result of each encoder step: returns when it went well, otherwise throws with
    // the sink's errno or the encoder's message.
    auto check = [&](bool ok) {
        if (ok) return;
        if (sheet.sinkFailed()) out.fail();
        throw ToolFailure{o.output, "cannot write PNG: " + sheet.message()};
    };
    check(sheet.begin(layout));
    Progress progress(o.output, layout.count);
    int64_t done = 0;
    Picture icon;
    while (in.next(icon)) {
        check(sheet.addIcon(icon));
        progress.step(++done);
    }
    // The encoder has to finish before out.commit(), since what it still writes goes through out.
    check(sheet.finish());
    progress.finish();
    out.commit();
}

void runFromPng(const std::vector<std::string>& inputs, const std::string& output) {
    // Every header first: a bad input is reported before anything is written,
    // and the progress line knows the total.
    int64_t total = 0;
    for (const std::string& path : inputs) {
        InputFile file(path);
        PngDecoder png(file);
        total += gridOf(file, png).icons;
    }
    IconOutput out(output);
    Progress progress(output, total);
    SlotMatcher matcher(shownSlotColours());
    int64_t done = 0;
    for (const std::string& path : inputs) {
        // The first pass kept only the icon count, so the file is opened and its header read and
        // checked again with a new decoder.
        InputFile file(path);
        PngDecoder png(file);
        // Set before gridOf(), which starts the decoder.
        png.indexedRows(true);
        SheetGrid grid = gridOf(file, png);
        // The tiler hands over each icon here. `done` runs on across the inputs, so the progress
        // counts towards the total of all of them.
        SheetTiler tiler(grid, png.header().interlaced, matcher, [&](Tile icon) {
            out.add(icon);
            progress.step(++done);
            return true;
        });
        // The palette is known once gridOf() has read the header, and the tiler is given it before
        // its first row.
        if (png.indexed()) tiler.usePalette(png.palette());
        PngRow row;
        while (png.nextRow(row)) tiler.row(row);
        // The row loop ends on a fault as well as after the last row, so done() and finish()
        // decide which it was before the tiler is finished.
        if (!png.done() || !png.finish()) pngFailure(file, png);
        tiler.finish();
    }
    progress.finish();
    out.commit();
}

void runToWinIco(const std::string& input, int64_t number, const std::string& output) {
    // A missing icon number throws here, before the output is touched.
    Picture icon = numberedIcon(input, number);
    std::vector<uint8_t> file = windowsIconFile(icon, shownSlotColours());
    writeWhole(output, file.data(), file.size());
}

void runToSvg(const std::string& input, int64_t number, const std::string& output) {
    Picture icon = numberedIcon(input, number);
    std::string svg = svgOfIcon(icon, shownSlotColours());
    writeWhole(output, svg.data(), svg.size());
}

void runPalette(const std::string& output) {
    std::optional<PaletteFormat> format = paletteFormatOf(output);
    if (!format) throw ToolFailure{output, "is neither .gpl nor .hex"};
    std::string text = paletteText(*format, shownSlotColours());
    writeWhole(output, text.data(), text.size());
}

void runMerge(const std::vector<std::string>& inputs, const std::string& output) {
    int64_t total = 0;
    // Opens every input once for its count, so one that cannot be opened ends the command before
    // the output is begun.
    for (const std::string& path : inputs) total += IconInput(path).count();
    IconOutput out(output);
    Progress progress(output, total);
    int64_t done = 0;
    Picture icon;
    for (const std::string& path : inputs) {
        // Leading records are skipped, so only icons are joined, in the order of the inputs. The
        // output is not yet committed while they are read, which lets it name one of them.
        IconInput in(path);
        while (in.next(icon)) {
            out.add(icon);
            progress.step(++done);
        }
    }
    progress.finish();
    out.commit();
}

}  // namespace vexilo
