/*
 * Turns the program's arguments into filled options or a one-line error, and builds the help text
 * from the same option table. Each argument is split into a name and perhaps an attached value,
 * and the name is looked up in the table. The member pointer found there tells both whether a
 * value is due and which field receives it. Parsing stops at the first error, and options set
 * before it stay in the result beside the message.
 */
#include "shell/command_line.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <variant>

namespace vexilo {

namespace {

using Field = std::variant<bool CommandLine::*, std::string CommandLine::*>;

// One line per option: a string field takes a value (-C DIR, -CDIR,
// --name VALUE, --name=VALUE), a flag takes none.
struct Option {
    std::string_view name;
    std::string_view valueName;  // for the usage text of a string field
    Field field;
    std::string_view help;
};

constexpr Option Options[] = {
    {"-C", "DIR", &CommandLine::directory, "run in DIR, as if started there"},
    {"--desktop", "", &CommandLine::desktop, "run in the per-user workspace $XDG_DATA_HOME/vexilo"},
    {"-h", "", &CommandLine::help, "the same as --help"},
    {"--help", "", &CommandLine::help, "print this help and exit"},
    {"--record", "FILE", &CommandLine::record, "record the session into FILE, a vexilo-replay script"},
    {"--version", "", &CommandLine::version, "print the version and exit"},
};

// Names match whole and case-sensitively, so an abbreviation such as --rec is unknown.
const Option* findOption(std::string_view name) {
    for (const Option& o : Options)
        if (o.name == name) return &o;
    return nullptr;
}

bool takesValue(const Option& o) { return std::holds_alternative<std::string CommandLine::*>(o.field); }

// Messages are appended piece by piece: GCC 12 at -O3 wrongly warns of an
// overlapping copy in `"text" + std::string`.
std::string message(std::initializer_list<std::string_view> pieces) {
    std::string text;
    for (std::string_view p : pieces) text += p;
    return text;
}

}  // namespace

ParsedCommandLine parseCommandLine(std::span<const char* const> args) {
    ParsedCommandLine result;
    auto fail = [&](std::string message) {
        result.error = std::move(message);
        return result;
    };
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        // No positional arguments exist, so after "--" whatever follows is an error, even a second
        // "--".
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-")
            return fail(message({"unexpected argument '", arg, "'"}));
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        std::string_view name = arg;
        std::string_view value;
        bool valueGiven = false;
        if (arg.starts_with("--")) {
            if (auto eq = arg.find('='); eq != std::string_view::npos) {
                name = arg.substr(0, eq);
                value = arg.substr(eq + 1);
                valueGiven = true;
            }
        } else if (arg.size() > 2) {  // -CDIR
            // Only long options split at an equals sign: -C=DIR gives the value "=DIR".
            name = arg.substr(0, 2);
            value = arg.substr(2);
            valueGiven = true;
        }
        const Option* option = findOption(name);
        if (!option) return fail(message({"unknown option '", name, "'"}));
        if (!takesValue(*option)) {
            if (valueGiven) return fail(message({"option '", name, "' takes no value"}));
            result.options.*std::get<bool CommandLine::*>(option->field) = true;
            continue;
        }
        if (!valueGiven) {
            if (i + 1 >= args.size()) return fail(message({"option '", name, "' needs ", option->valueName}));
            // The next argument is taken as it stands, even with a leading dash: "--record --help"
            // sets record to "--help" and prints no help.
            value = args[++i];
        }
        // An empty directory field means that no -C was given, as the check after the loop reads
        // it, so an empty value cannot be stored as a choice.
        if (value.empty()) return fail(message({"option '", name, "' needs a non-empty ", option->valueName}));
        // A repeated option overwrites the earlier value, so the last one wins.
        result.options.*std::get<std::string CommandLine::*>(option->field) = std::string(value);
    }
    // Checked once all arguments are read, so the order of the two options does not matter.
    if (result.options.desktop && !result.options.directory.empty())
        return fail("-C and --desktop both choose where to run; give one");
    return result;
}

std::string usageText() {
    std::string text =
        "Usage: vexilo [OPTION]...\n"
        "Pixel-icon library manager and editor. Without options it works in the\n"
        "current directory, which must hold VEXILO.CFG.\n\n";
    auto left = [](const Option& o) {
        return message({"  ", o.name, takesValue(o) ? " " : "", takesValue(o) ? o.valueName : ""});
    };
    std::size_t width = 0;  // the help texts in one column
    // The longest left part, "  --record FILE", has 15 characters, so the help texts start after
    // 17.
    for (const Option& o : Options) width = std::max(width, left(o).size() + 2);
    for (const Option& o : Options) {
        std::string line = left(o);
        line.resize(width, ' ');
        text += line + std::string(o.help) + "\n";
    }
    text += "\nExit status: 0 after Quit, 1 without a display or VEXILO.CFG, 2 without\n"
            "the icon directory, 64 for a wrong command line; see vexilo(1).\n";
    return text;
}

}  // namespace vexilo
