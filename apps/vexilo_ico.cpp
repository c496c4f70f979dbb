// vexilo-ico: a command-line tool for icon files. Prints what a file holds,
// draws its icons as a PNG sheet, makes an icon file from PNG images and
// merges icon files. Inputs are read whole, and only then is the output
// written, through a temporary file that replaces the target when complete.
#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "dos/safe_file.h"
#include "files/icon_format.h"

namespace {

using namespace vexilo;
using Bytes = std::vector<uint8_t>;

constexpr std::string_view Program = "vexilo-ico";
constexpr std::string_view Version = "vexilo-ico 1.1";
constexpr int DefaultColumns = 21;  // as many as the main screen's grid
constexpr int MaxScale = 32;
constexpr int MaxColumns = 100000;
// libpng's own default limit on either side of an image.
constexpr uint64_t MaxPngSide = 1000000;
// An input image is decoded whole; beyond this it would take gigabytes.
constexpr uint64_t MaxPngPixels = uint64_t{1} << 28;
// A sheet tells from-png how many icons it holds, so that the empty cells of
// its last row are not read back as blank icons, and at what scale it was
// drawn, so that a scaled sheet reads back as the same icons.
constexpr const char* IconCountKey = "Vexilo icons";
constexpr const char* ScaleKey = "Vexilo scale";
constexpr int64_t ProgressThreshold = 1000;

constexpr std::string_view Usage =
    "Usage: vexilo-ico info FILE...\n"
    "       vexilo-ico to-png FILE OUT.png [--scale N] [--columns C] [--leading]\n"
    "                         [--background black|transparent]\n"
    "       vexilo-ico from-png IN.png... -o OUT.ico\n"
    "       vexilo-ico merge A.ico B.ico... -o OUT.ico\n"
    "       vexilo-ico --help | --version\n"
    "\n"
    "Icon files hold 900-byte pictures of 30x30 pixels; the first record is a\n"
    "leading record that is not one of the icons.\n"
    "\n"
    "  info      records, icons, trailing bytes and pixels outside 0..16\n"
    "  to-png    a sheet of the icons in their displayed colours (21 columns,\n"
    "            scale 1..32); clear pixels transparent or black; --leading\n"
    "            draws the leading record too\n"
    "  from-png  30x30 images or sheets of 30x30 tiles, row by row, each pixel\n"
    "            to the nearest of the 16 colours, alpha below 128 to clear\n"
    "  merge     the icons of all inputs, in order, in one file\n"
    "\n"
    "Exit status: 0 done, 1 bad data or a file error, 2 bad usage.\n";

// Ends a command: bad data or a file error, reported as "vexilo-ico: FILE: reason".
struct Failure {
    std::string file, reason;
};

// Ends the program with exit code 2.
struct UsageError {
    std::string message;
};

std::string errorText(int error) { return std::strerror(error); }

void report(std::string_view file, std::string_view reason) {
    std::fprintf(stderr, "%.*s: %.*s: %.*s\n", int(Program.size()), Program.data(), int(file.size()),
                 file.data(), int(reason.size()), reason.data());
}

// ---- input files -----------------------------------------------------------

Bytes readWholeFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw Failure{path, errorText(errno)};
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        int e = errno;
        ::close(fd);
        throw Failure{path, errorText(e)};
    }
    if (S_ISDIR(st.st_mode)) {
        ::close(fd);
        throw Failure{path, errorText(EISDIR)};
    }
    Bytes data;
    if (S_ISREG(st.st_mode)) data.reserve(static_cast<std::size_t>(st.st_size));
    uint8_t chunk[1 << 16];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int e = errno;
            ::close(fd);
            throw Failure{path, errorText(e)};
        }
        if (n == 0) break;
        data.insert(data.end(), chunk, chunk + n);
    }
    ::close(fd);
    return data;
}

// ---- progress on a terminal ------------------------------------------------

// A line on stderr for long jobs, only when someone is watching it.
class Progress {
public:
    Progress(std::string label, int64_t total)
        : label_(std::move(label)), total_(total), active_(total > ProgressThreshold && ::isatty(2)) {}
    ~Progress() { finish(); }

    void step(int64_t done) {
        if (!active_) return;
        int percent = static_cast<int>(done * 100 / total_);
        if (percent == shown_) return;
        shown_ = percent;
        std::fprintf(stderr, "\r%.*s: %s: %lld/%lld icons (%d%%)", int(Program.size()), Program.data(),
                     label_.c_str(), static_cast<long long>(done), static_cast<long long>(total_), percent);
        std::fflush(stderr);
    }

    void finish() {
        if (active_ && shown_ >= 0) std::fputs("\r\033[K", stderr);
        active_ = false;
    }

private:
    std::string label_;
    int64_t total_;
    bool active_;
    int shown_ = -1;
};

// ---- output files ----------------------------------------------------------

// The file that an output name stands for. The new file is renamed into its
// place, so a device or other special file must never be the target (as root
// that would replace the device node), and a symbolic link is followed so
// that the link itself stays.
std::string hostTarget(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return path;  // a new file
    if (S_ISDIR(st.st_mode)) throw Failure{path, errorText(EISDIR)};
    if (!S_ISREG(st.st_mode)) throw Failure{path, "not a regular file"};
    struct stat link {};
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            std::string resolved = real;
            std::free(real);
            return resolved;
        }
    }
    return path;
}

class Output {
public:
    explicit Output(std::string path) : path_(std::move(path)) {
        if (!file_.begin(hostTarget(path_))) fail();
    }
    void write(const void* data, std::size_t size) {
        if (!file_.write(data, size)) fail();
    }
    void commit() {
        if (!file_.commit()) fail();
    }
    bool writeQuietly(const void* data, std::size_t size) { return file_.write(data, size); }
    [[noreturn]] void fail() { throw Failure{path_, errorText(file_.error() ? file_.error() : EIO)}; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    SafeFile file_;
};

// An icon file from pictures: a blank leading record, then the icons.
class IconFileWriter {
public:
    explicit IconFileWriter(const std::string& path) : out_(path) {
        Bytes blank(IconFileRecordSize, ClearPixel);
        out_.write(blank.data(), blank.size());
    }
    void add(std::span<const uint8_t, IconFileRecordSize> icon) {
        // Gathered into large writes; one write per icon is slow on big files.
        buffer_.insert(buffer_.end(), icon.begin(), icon.end());
        if (buffer_.size() >= (1u << 20)) flush();
    }
    void commit() {
        flush();
        out_.commit();
    }

private:
    void flush() {
        if (!buffer_.empty()) out_.write(buffer_.data(), buffer_.size());
        buffer_.clear();
    }
    Output out_;
    Bytes buffer_;
};

// ---- PNG reading -----------------------------------------------------------

struct Image {
    uint32_t width = 0, height = 0;
    Bytes rgba;                        // 4 bytes per pixel, row by row
    int64_t iconCount = -1;            // from a sheet made by to-png; -1: none
    int scale = 1;                     // likewise
};

// Everything the libpng calls touch lives here, outside the frame that calls
// setjmp, so that a longjmp skips no destructor and leaks nothing.
struct PngReader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    const uint8_t* data = nullptr;
    std::size_t size = 0, pos = 0;
    char message[200] = "";
    uint8_t* pixels = nullptr;  // malloc: freed by the destructor
    png_bytep* rows = nullptr;
    uint32_t width = 0, height = 0;
    int colourType = 0;
    bool tooLarge = false;
    bool outOfMemory = false;

    ~PngReader() {
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        std::free(rows);
        std::free(pixels);
    }
};

void pngError(png_structp png, png_const_charp message) {
    auto* holder = static_cast<char*>(png_get_error_ptr(png));
    std::snprintf(holder, 200, "%s", message);
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}  // harmless chunk trouble

void pngReadBytes(png_structp png, png_bytep out, png_size_t length) {
    auto* r = static_cast<PngReader*>(png_get_io_ptr(png));
    if (length > r->size - r->pos) png_error(png, "truncated file");
    std::memcpy(out, r->data + r->pos, length);
    r->pos += length;
}

// Decodes into r.pixels: 4 bytes per pixel (RGBA), or for a palette image
// one index per pixel, kept so that indices can be checked against it.
bool decodePng(PngReader& r) {
    if (setjmp(png_jmpbuf(r.png))) return false;
    png_set_read_fn(r.png, &r, pngReadBytes);
    png_read_info(r.png, r.info);
    r.width = png_get_image_width(r.png, r.info);
    r.height = png_get_image_height(r.png, r.info);
    r.colourType = png_get_color_type(r.png, r.info);
    if (uint64_t{r.width} * r.height > MaxPngPixels) {
        r.tooLarge = true;
        return false;
    }
    if (r.colourType == PNG_COLOR_TYPE_PALETTE) {
        png_set_packing(r.png);  // 1, 2, 4 bits: one index per byte
    } else {
        png_set_expand_gray_1_2_4_to_8(r.png);
        if (png_get_valid(r.png, r.info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(r.png);
        png_set_strip_16(r.png);
        png_set_gray_to_rgb(r.png);
        png_set_filler(r.png, 0xff, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(r.png);
    png_read_update_info(r.png, r.info);
    std::size_t rowBytes = png_get_rowbytes(r.png, r.info);
    std::size_t expected = std::size_t{r.width} * (r.colourType == PNG_COLOR_TYPE_PALETTE ? 1 : 4);
    if (rowBytes != expected) png_error(r.png, "unexpected pixel layout");
    r.pixels = static_cast<uint8_t*>(std::malloc(rowBytes * r.height + 1));
    r.rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * (r.height + 1)));
    if (!r.pixels || !r.rows) {
        r.outOfMemory = true;
        return false;
    }
    for (uint32_t y = 0; y < r.height; ++y) r.rows[y] = r.pixels + rowBytes * y;
    png_read_image(r.png, r.rows);
    png_read_end(r.png, r.info);
    return true;
}

// A whole number in a text chunk, or -1 when there is none.
int64_t numberText(png_structp png, png_infop info, const char* key) {
    png_textp texts = nullptr;
    int count = png_get_text(png, info, &texts, nullptr);
    for (int i = 0; i < count; ++i) {
        if (std::strcmp(texts[i].key, key) != 0) continue;
        std::string_view value(texts[i].text, texts[i].text_length);
        int64_t n = 0;
        auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
        if (ec == std::errc() && end == value.data() + value.size() && n >= 0) return n;
    }
    return -1;
}

Image readPng(const std::string& path, const Bytes& bytes) {
    PngReader r;
    r.data = bytes.data();
    r.size = bytes.size();
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) throw Failure{path, "not a PNG image"};
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, r.message, pngError, pngWarning);
    if (r.png) r.info = png_create_info_struct(r.png);
    if (!r.png || !r.info) throw Failure{path, "out of memory"};
    if (!decodePng(r)) {
        if (r.tooLarge)
            throw Failure{path, "image of " + std::to_string(r.width) + "x" + std::to_string(r.height) +
                                    " pixels is too large"};
        if (r.outOfMemory) throw Failure{path, "out of memory"};
        throw Failure{path, std::string("bad PNG image: ") + r.message};
    }
    Image image;
    image.width = r.width;
    image.height = r.height;
    image.iconCount = numberText(r.png, r.info, IconCountKey);
    // Honoured only where it fits the image; otherwise read it as drawn.
    int64_t scale = numberText(r.png, r.info, ScaleKey);
    if (scale >= 1 && scale <= MaxScale && r.width % (IconSize * scale) == 0 && r.height % (IconSize * scale) == 0)
        image.scale = static_cast<int>(scale);
    std::size_t count = std::size_t{r.width} * r.height;
    image.rgba.resize(count * 4);
    if (r.colourType == PNG_COLOR_TYPE_PALETTE) {
        png_colorp palette = nullptr;
        int paletteSize = 0;
        png_get_PLTE(r.png, r.info, &palette, &paletteSize);
        png_bytep alpha = nullptr;
        int alphaCount = 0;
        if (png_get_valid(r.png, r.info, PNG_INFO_tRNS)) png_get_tRNS(r.png, r.info, &alpha, &alphaCount, nullptr);
        for (std::size_t i = 0; i < count; ++i) {
            uint8_t index = r.pixels[i];
            if (index >= paletteSize)
                throw Failure{path, "pixel (" + std::to_string(i % r.width) + ", " + std::to_string(i / r.width) +
                                        ") has palette index " + std::to_string(index) + " beyond the " +
                                        std::to_string(paletteSize) + " colours of the palette"};
            uint8_t* out = &image.rgba[i * 4];
            out[0] = palette[index].red;
            out[1] = palette[index].green;
            out[2] = palette[index].blue;
            out[3] = index < alphaCount ? alpha[index] : 255;
        }
    } else {
        std::memcpy(image.rgba.data(), r.pixels, count * 4);
    }
    return image;
}

// ---- PNG writing -----------------------------------------------------------

struct PngWriter {
    png_structp png = nullptr;
    png_infop info = nullptr;
    Output* out = nullptr;
    bool writeFailed = false;
    char message[200] = "";

    ~PngWriter() {
        if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
    }
};

void pngWriteBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* w = static_cast<PngWriter*>(png_get_io_ptr(png));
    if (!w->out->writeQuietly(data, length)) {
        w->writeFailed = true;
        png_error(png, "write failed");
    }
}

void pngFlush(png_structp) {}

struct Sheet {
    std::span<const uint8_t> file;
    int64_t firstRecord = 1, count = 0;
    int columns = DefaultColumns, scale = 1;
    bool transparent = true;
};

// Fills one output row: sheet row `tileRow`, picture row y (0..29).
void sheetRow(const Sheet& s, int64_t tileRow, int y, uint8_t* row) {
    int channels = s.transparent ? 4 : 3;
    uint8_t* p = row;
    for (int c = 0; c < s.columns; ++c) {
        int64_t index = tileRow * s.columns + c;
        const uint8_t* icon = index < s.count ? iconBytes(s.file, s.firstRecord + index).data() : nullptr;
        for (int x = 0; x < IconSize; ++x) {
            uint8_t v = icon ? icon[x * IconSize + y] : ClearPixel;
            Rgb colour = v < ClearPixel ? slotColour(v) : Rgb{0, 0, 0};
            for (int k = 0; k < s.scale; ++k) {
                p[0] = colour.r;
                p[1] = colour.g;
                p[2] = colour.b;
                if (channels == 4) p[3] = v < ClearPixel ? 255 : 0;
                p += channels;
            }
        }
    }
}

bool encodeSheet(PngWriter& w, const Sheet& s, uint8_t* row, Progress& progress) {
    if (setjmp(png_jmpbuf(w.png))) return false;
    png_set_write_fn(w.png, &w, pngWriteBytes, pngFlush);
    uint32_t width = static_cast<uint32_t>(s.columns * IconSize * s.scale);
    int64_t tileRows = (s.count + s.columns - 1) / s.columns;
    uint32_t height = static_cast<uint32_t>(tileRows * IconSize * s.scale);
    png_set_IHDR(w.png, w.info, width, height, 8, s.transparent ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    char countText[24], scaleText[24];
    std::snprintf(countText, sizeof countText, "%lld", static_cast<long long>(s.count));
    std::snprintf(scaleText, sizeof scaleText, "%d", s.scale);
    png_text texts[2]{};
    texts[0].compression = texts[1].compression = PNG_TEXT_COMPRESSION_NONE;
    texts[0].key = const_cast<char*>(IconCountKey);
    texts[0].text = countText;
    texts[0].text_length = std::strlen(countText);
    texts[1].key = const_cast<char*>(ScaleKey);
    texts[1].text = scaleText;
    texts[1].text_length = std::strlen(scaleText);
    png_set_text(w.png, w.info, texts, 2);
    png_write_info(w.png, w.info);
    for (int64_t r = 0; r < tileRows; ++r) {
        for (int y = 0; y < IconSize; ++y) {
            sheetRow(s, r, y, row);
            for (int k = 0; k < s.scale; ++k) png_write_row(w.png, row);
        }
        progress.step(std::min(s.count, (r + 1) * s.columns));
    }
    png_write_end(w.png, w.info);
    return true;
}

// ---- the commands ----------------------------------------------------------

std::string plural(int64_t n, std::string_view one, std::string_view many) {
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

int runInfo(const std::vector<std::string>& files) {
    int status = 0;
    for (const std::string& path : files) {
        try {
            Bytes bytes = readWholeFile(path);
            IconFileSummary s = summariseIconFile(bytes);
            std::printf("%s: %s, %s, %s, %s outside 0..16\n", path.c_str(),
                        plural(s.records, "record", "records").c_str(), plural(s.icons, "icon", "icons").c_str(),
                        plural(s.trailingBytes, "trailing byte", "trailing bytes").c_str(),
                        plural(s.outOfRangePixels, "pixel", "pixels").c_str());
        } catch (const Failure& f) {
            std::fflush(stdout);
            report(f.file, f.reason);
            status = 1;
        }
    }
    return status;
}

struct ToPngOptions {
    std::string input, output;
    int scale = 1, columns = DefaultColumns;
    bool leading = false, transparent = true;
};

int runToPng(const ToPngOptions& o) {
    Bytes bytes = readWholeFile(o.input);
    Sheet s;
    s.file = bytes;
    s.firstRecord = o.leading ? 0 : 1;
    s.count = static_cast<int64_t>(bytes.size() / IconFileRecordSize) - s.firstRecord;
    if (s.count <= 0) throw Failure{o.input, o.leading ? "holds no records" : "holds no icons"};
    s.columns = static_cast<int>(std::min<int64_t>(o.columns, s.count));
    s.scale = o.scale;
    s.transparent = o.transparent;
    uint64_t width = uint64_t(s.columns) * IconSize * s.scale;
    uint64_t height = uint64_t((s.count + s.columns - 1) / s.columns) * IconSize * s.scale;
    if (width > MaxPngSide || height > MaxPngSide)
        throw Failure{o.output, "a sheet of " + std::to_string(width) + "x" + std::to_string(height) +
                                    " pixels is too large for PNG; use fewer icons, other --columns or a smaller --scale"};
    Bytes row(width * (s.transparent ? 4 : 3));
    Output out(o.output);
    PngWriter w;
    w.out = &out;
    w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, w.message, pngError, pngWarning);
    if (w.png) w.info = png_create_info_struct(w.png);
    if (!w.png || !w.info) throw Failure{o.output, "out of memory"};
    Progress progress(o.output, s.count);
    if (!encodeSheet(w, s, row.data(), progress)) {
        if (w.writeFailed) out.fail();
        throw Failure{o.output, std::string("cannot write PNG: ") + w.message};
    }
    progress.finish();
    out.commit();
    return 0;
}

// Images hold few distinct colours, and the L*a*b* search is costly per
// pixel: a direct-mapped memo of recent answers.
class SlotCache {
public:
    SlotCache() : entries_(1u << 16, Empty) {}
    uint8_t slot(const uint8_t* p) {
        uint32_t rgb = uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
        uint32_t& e = entries_[(rgb ^ rgb >> 12) & 0xffff];
        if ((e & 0xffffff) != rgb || e == Empty) e = rgb | uint32_t{nearestSlot({p[0], p[1], p[2]})} << 24;
        return static_cast<uint8_t>(e >> 24);
    }

private:
    static constexpr uint32_t Empty = 0xffffffff;  // no slot is 255
    std::vector<uint32_t> entries_;
};

// Tile t of a sheet, row by row, left to right, as an icon picture; of a
// scaled sheet, the top left pixel of each block.
void tileIcon(const Image& image, int64_t tile, std::array<uint8_t, IconFileRecordSize>& icon, SlotCache& cache) {
    std::size_t side = std::size_t(IconSize) * image.scale;
    int64_t across = image.width / side;
    std::size_t left = std::size_t(tile % across) * side, top = std::size_t(tile / across) * side;
    for (int x = 0; x < IconSize; ++x)
        for (int y = 0; y < IconSize; ++y) {
            std::size_t px = left + std::size_t(x) * image.scale, py = top + std::size_t(y) * image.scale;
            const uint8_t* p = &image.rgba[(py * image.width + px) * 4];
            icon[x * IconSize + y] = p[3] < 128 ? ClearPixel : cache.slot(p);
        }
}

int runFromPng(const std::vector<std::string>& inputs, const std::string& output) {
    std::vector<Image> images;
    int64_t total = 0;
    for (const std::string& path : inputs) {
        Image image = readPng(path, readWholeFile(path));
        if (image.width % IconSize != 0 || image.height % IconSize != 0)
            throw Failure{path, "size " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                                    " is not a multiple of 30x30"};
        int64_t side = int64_t{IconSize} * image.scale;
        int64_t tiles = (image.width / side) * (image.height / side);
        if (image.iconCount >= 0 && image.iconCount < tiles) tiles = image.iconCount;
        image.iconCount = tiles;
        total += tiles;
        images.push_back(std::move(image));
    }
    IconFileWriter out(output);
    Progress progress(output, total);
    std::array<uint8_t, IconFileRecordSize> icon{};
    SlotCache cache;
    int64_t done = 0;
    for (const Image& image : images)
        for (int64_t t = 0; t < image.iconCount; ++t) {
            tileIcon(image, t, icon, cache);
            out.add(icon);
            progress.step(++done);
        }
    progress.finish();
    out.commit();
    return 0;
}

int runMerge(const std::vector<std::string>& inputs, const std::string& output) {
    std::vector<Bytes> files;
    int64_t total = 0;
    for (const std::string& path : inputs) {
        files.push_back(readWholeFile(path));
        total += iconCountOf(files.back().size());
    }
    IconFileWriter out(output);
    Progress progress(output, total);
    int64_t done = 0;
    for (const Bytes& file : files)
        for (int64_t k = 1; k <= iconCountOf(file.size()); ++k) {
            out.add(iconBytes(file, k));
            progress.step(++done);
        }
    progress.finish();
    out.commit();
    return 0;
}

// ---- the command line ------------------------------------------------------

int numberOption(std::string_view name, std::string_view value, int low, int high) {
    int n = 0;
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    if (ec != std::errc() || end != value.data() + value.size() || n < low || n > high)
        throw UsageError{std::string(name) + " wants a whole number from " + std::to_string(low) + " to " +
                         std::to_string(high) + ", not '" + std::string(value) + "'"};
    return n;
}

// Splits the arguments after the command into operands and options; an
// option listed in `withValue` takes the next argument (or "=value").
struct Arguments {
    std::vector<std::string> operands;
    std::vector<std::pair<std::string, std::string>> options;
};

Arguments parseArguments(int argc, char** argv, std::initializer_list<std::string_view> withValue,
                         std::initializer_list<std::string_view> flags) {
    Arguments a;
    bool onlyOperands = false;
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        if (onlyOperands || arg == "-" || arg.empty() || arg[0] != '-') {
            a.operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            onlyOperands = true;
            continue;
        }
        std::string name = arg, value;
        bool hasValue = false;
        if (std::size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            hasValue = true;
        }
        bool known = false;
        for (std::string_view v : withValue)
            if (name == v) {
                known = true;
                if (!hasValue) {
                    if (i + 1 >= argc) throw UsageError{"option " + name + " needs a value"};
                    value = argv[++i];
                }
                a.options.emplace_back(name, value);
            }
        for (std::string_view f : flags)
            if (name == f && !hasValue) {
                known = true;
                a.options.emplace_back(name, "");
            }
        if (!known) throw UsageError{"unknown option '" + arg + "' for " + argv[1]};
    }
    return a;
}

std::string outputOf(const Arguments& a) {
    std::string output;
    int seen = 0;
    for (const auto& [name, value] : a.options)
        if (name == "-o" || name == "--output") {
            output = value;
            ++seen;
        }
    if (seen == 0) throw UsageError{"no output file: give -o OUT.ico"};
    if (seen > 1) throw UsageError{"more than one output file"};
    if (output.empty()) throw UsageError{"empty output file name"};
    return output;
}

int run(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--") break;
        if (arg == "--help" || arg == "-h") {
            std::fwrite(Usage.data(), 1, Usage.size(), stdout);
            return 0;
        }
        if (arg == "--version") {
            std::printf("%.*s\n", int(Version.size()), Version.data());
            return 0;
        }
    }
    if (argc < 2) throw UsageError{"no command given"};
    std::string_view command = argv[1];
    if (command == "info") {
        Arguments a = parseArguments(argc, argv, {}, {});
        if (a.operands.empty()) throw UsageError{"info needs at least one file"};
        return runInfo(a.operands);
    }
    if (command == "to-png") {
        Arguments a = parseArguments(argc, argv, {"--scale", "--columns", "--background"}, {"--leading"});
        if (a.operands.size() != 2) throw UsageError{"to-png needs an icon file and a PNG file"};
        ToPngOptions o;
        o.input = a.operands[0];
        o.output = a.operands[1];
        for (const auto& [name, value] : a.options) {
            if (name == "--scale") o.scale = numberOption(name, value, 1, MaxScale);
            if (name == "--columns") o.columns = numberOption(name, value, 1, MaxColumns);
            if (name == "--leading") o.leading = true;
            if (name == "--background") {
                if (value == "black")
                    o.transparent = false;
                else if (value == "transparent")
                    o.transparent = true;
                else
                    throw UsageError{"--background is black or transparent, not '" + value + "'"};
            }
        }
        return runToPng(o);
    }
    if (command == "from-png" || command == "merge") {
        Arguments a = parseArguments(argc, argv, {"-o", "--output"}, {});
        std::string output = outputOf(a);
        if (a.operands.empty()) throw UsageError{std::string(command) + " needs at least one input file"};
        return command == "merge" ? runMerge(a.operands, output) : runFromPng(a.operands, output);
    }
    throw UsageError{"unknown command '" + std::string(command) + "'"};
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "%.*s: %s\nTry '%.*s --help'.\n", int(Program.size()), Program.data(), e.message.c_str(),
                     int(Program.size()), Program.data());
        return 2;
    } catch (const Failure& f) {
        report(f.file, f.reason);
        return 1;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "%.*s: out of memory\n", int(Program.size()), Program.data());
        return 1;
    }
}
