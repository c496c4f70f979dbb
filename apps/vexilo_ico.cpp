// vexilo-ico: a command-line tool for icon files. Prints what a file holds,
// draws its icons as a PNG sheet or one PNG each, gives one as a Windows
// icon or an SVG image and the colours as a palette, makes an icon file
// from PNG images and merges icon files. This file is the command line; the commands stream
// their inputs through the PNG library in bounded memory.
#include <charconv>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ico/commands.h"
#include "ico/failure.h"
#include "ico/palette_file.h"
#include "png/icon_sheet.h"

namespace {

using namespace vexilo;

// Turns the command line into one call of a command function, and its outcome into an exit status.
// main hands over to run, which answers help and version requests first and then picks a branch by
// the first argument. Each branch lets parseArguments split what follows, checks the counts and
// values, and only then calls the command, so bad usage is refused before that command starts.
// Wrong usage travels up as UsageError and a failed command as ToolFailure; main prints both on
// standard error and maps them to 2 and 1.
constexpr std::string_view Program = "vexilo-ico";
constexpr std::string_view Version = "vexilo-ico 1.1";
constexpr int MaxColumns = 100000;

constexpr std::string_view Usage =
    "Usage: vexilo-ico info FILE...\n"
    "       vexilo-ico to-png FILE OUT.png [--scale N] [--columns C] [--leading]\n"
    "                         [--background black|transparent]\n"
    "       vexilo-ico to-png FILE --each DIR [--scale N] [--background black|transparent]\n"
    "       vexilo-ico to-winico FILE N OUT.ico\n"
    "       vexilo-ico to-svg FILE N OUT.svg\n"
    "       vexilo-ico palette OUT.gpl|OUT.hex\n"
    "       vexilo-ico from-png IN.png... -o OUT.ico\n"
    "       vexilo-ico merge A.ico B.ico... -o OUT.ico\n"
    "       vexilo-ico --help | --version\n"
    "\n"
    "Icon files hold 900-byte pictures of 30x30 pixels; the first record is a\n"
    "leading record that is not one of the icons. Icon N counts from 1, as\n"
    "Vexilo numbers its icons.\n"
    "\n"
    "  info      records, icons, trailing bytes and pixels outside 0..16\n"
    "  to-png    a sheet of the icons in their displayed colours (21 columns,\n"
    "            scale 1..32); clear pixels transparent or black; --leading\n"
    "            draws the leading record too; --each: one PNG per icon in DIR,\n"
    "            named FILE-001.png, FILE-002.png, ...\n"
    "  to-winico icon N as a Windows icon (16, 32, 64, 128 and 256 pixels),\n"
    "            for desktops and as a web site's favicon\n"
    "  to-svg    icon N as an SVG image, crisp at any size\n"
    "  palette   the 16 displayed colours as a GIMP palette or a list of hex colours\n"
    "  from-png  30x30 images or sheets of 30x30 tiles, row by row, each pixel\n"
    "            to the nearest of the 16 colours, alpha below 128 to clear\n"
    "  merge     the icons of all inputs, in order, in one file\n"
    "\n"
    "Exit status: 0 done, 1 bad data or a file error, 2 bad usage.\n";

// Ends the program with exit code 2.
struct UsageError {
    // Printed after the program's name and followed by a pointer to --help, so it carries neither
    // a prefix nor a line break.
    std::string message;
};

// ---- the command line ------------------------------------------------------

int numberOption(std::string_view name, std::string_view value, int low, int high) {
    int n = 0;
    // from_chars skips no spaces and takes no plus sign, and sets ec when the number does not fit
    // an int. It stops at the first character it cannot use: "12x" gives 12 with end at the x,
    // which only the comparison with the end of the value refuses.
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
    // Name and value in the order given, repeats included; a flag has an empty value. Names stay
    // as typed, so -o and --output remain two names.
    std::vector<std::pair<std::string, std::string>> options;
};

// Walks the arguments once from argv[2], past the program and the command. It only sorts them: how
// many operands are right, and whether an option may repeat, is left to the caller.
Arguments parseArguments(int argc, char** argv, std::initializer_list<std::string_view> withValue,
                         std::initializer_list<std::string_view> flags) {
    Arguments a;
    bool onlyOperands = false;
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        // A lone "-" and an empty argument count as operands, the empty one tested before arg[0]
        // is looked at. After "--" even names that begin with a dash are operands.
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
        // Only long options split, and at the first '=': "--each=a=b" gives the value "a=b", while
        // "-o=x" stays whole and ends as unknown.
        if (std::size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            hasValue = true;
        }
        bool known = false;
        for (std::string_view v : withValue)
            if (name == v) {
                known = true;
                // hasValue, not an empty value, decides: "--each=" keeps its empty value and
                // leaves the next argument alone. Otherwise the next argument is taken whatever it
                // looks like, so "--scale --leading" makes "--leading" the scale, which
                // numberOption then refuses.
                if (!hasValue) {
                    if (i + 1 >= argc) throw UsageError{"option " + name + " needs a value"};
                    value = argv[++i];
                }
                a.options.emplace_back(name, value);
            }
        // A flag given a value, as in "--leading=1", matches nothing here and is reported as
        // unknown.
        for (std::string_view f : flags)
            if (name == f && !hasValue) {
                known = true;
                a.options.emplace_back(name, "");
            }
        if (!known) throw UsageError{"unknown option '" + arg + "' for " + argv[1]};
    }
    return a;
}

// Counts both spellings together, so "-o a.ico --output b.ico" is refused as two outputs instead
// of the last one winning.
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
    // Looks through all arguments before any command is parsed, so help is printed even when the
    // rest is wrong. The scan ends at "--", which lets a file named --help be an operand after it.
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--") break;
        if (arg == "--help" || arg == "-h") {
            std::fwrite(Usage.data(), 1, Usage.size(), stdout);
            return 0;
        }
        if (arg == "--version") {
            // A string_view need not end in a null, so its length goes along as the precision,
            // which printf wants as an int.
            std::printf("%.*s\n", int(Version.size()), Version.data());
            return 0;
        }
    }
    if (argc < 2) throw UsageError{"no command given"};
    std::string_view command = argv[1];
    if (command == "info") {
        Arguments a = parseArguments(argc, argv, {}, {});
        if (a.operands.empty()) throw UsageError{"info needs at least one file"};
        // The one command whose own result becomes the exit status; the others end in 0 unless
        // they throw.
        return runInfo(a.operands);
    }
    if (command == "to-png") {
        Arguments a = parseArguments(argc, argv, {"--scale", "--columns", "--background", "--each"}, {"--leading"});
        ToPngOptions o;
        // Counted apart from the directory's name, so that an empty name is told from no --each at
        // all.
        int eaches = 0;
        // A first pass for --each alone, since it decides whether one operand or two are right.
        for (const auto& [name, value] : a.options)
            if (name == "--each") {
                o.eachDir = value;
                ++eaches;
            }
        if (eaches > 1) throw UsageError{"more than one --each directory"};
        if (eaches == 1) {
            if (o.eachDir.empty()) throw UsageError{"empty --each directory name"};
            if (a.operands.size() != 1) throw UsageError{"to-png --each needs one icon file and no PNG file"};
        } else if (a.operands.size() != 2) {
            throw UsageError{"to-png needs an icon file and a PNG file"};
        }
        o.input = a.operands[0];
        if (eaches == 0) o.output = a.operands[1];
        // Each value is checked as it comes and the last one stays: "--scale 2 --scale 4" draws at
        // 4. Settings not given keep the defaults of ToPngOptions.
        for (const auto& [name, value] : a.options) {
            if (eaches == 1 && (name == "--columns" || name == "--leading"))
                throw UsageError{name + " is for a sheet, not for --each"};
            if (name == "--scale") o.scale = numberOption(name, value, 1, MaxSheetScale);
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
        runToPng(o);
        return 0;
    }
    if (command == "to-winico" || command == "to-svg") {
        Arguments a = parseArguments(argc, argv, {}, {});
        if (a.operands.size() != 3)
            throw UsageError{std::string(command) + " needs an icon file, an icon number and an output file"};
        if (a.operands[2].empty()) throw UsageError{"empty output file name"};
        // The file is not open yet, so only the form and range are checked, not whether it holds
        // that icon. A number such as "-1" gets here only after "--"; without it parseArguments
        // takes it for an unknown option.
        int64_t number = numberOption("the icon number", a.operands[1], 1, INT32_MAX);
        if (command == "to-winico")
            runToWinIco(a.operands[0], number, a.operands[2]);
        else
            runToSvg(a.operands[0], number, a.operands[2]);
        return 0;
    }
    if (command == "palette") {
        Arguments a = parseArguments(argc, argv, {}, {});
        if (a.operands.size() != 1) throw UsageError{"palette needs one output file, OUT.gpl or OUT.hex"};
        // The output's name alone selects the format, so an unsuitable one is refused before
        // runPalette is called.
        if (!paletteFormatOf(a.operands[0]))
            throw UsageError{"palette writes OUT.gpl (GIMP) or OUT.hex, not '" + a.operands[0] + "'"};
        runPalette(a.operands[0]);
        return 0;
    }
    if (command == "from-png" || command == "merge") {
        Arguments a = parseArguments(argc, argv, {"-o", "--output"}, {});
        // Taken before the inputs are counted: with neither given, the missing output is what gets
        // reported.
        std::string output = outputOf(a);
        if (a.operands.empty()) throw UsageError{std::string(command) + " needs at least one input file"};
        if (command == "merge")
            runMerge(a.operands, output);
        else
            runFromPng(a.operands, output);
        return 0;
    }
    throw UsageError{"unknown command '" + std::string(command) + "'"};
}

}  // namespace

int main(int argc, char** argv) {
    // A write beyond the file-size limit (ulimit -f) fails with EFBIG and
    // is reported as any failed write is, instead of killing the process.
    std::signal(SIGXFSZ, SIG_IGN);
    try {
        return run(argc, argv);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "%.*s: %s\nTry '%.*s --help'.\n", int(Program.size()), Program.data(), e.message.c_str(),
                     int(Program.size()), Program.data());
        return 2;
    } catch (const ToolFailure& f) {
        std::fprintf(stderr, "%.*s: %s: %s\n", int(Program.size()), Program.data(), f.file.c_str(), f.reason.c_str());
        return 1;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "%.*s: out of memory\n", int(Program.size()), Program.data());
        return 1;
    }
}
