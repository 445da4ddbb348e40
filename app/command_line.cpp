#include "app/command_line.h"

#include <getopt.h>

#include <charconv>
#include <initializer_list>
#include <string_view>
#include <vector>

const char* const USAGE_HINT = "try 'packview --help'";

const char* const USAGE_TEXT =
    "Usage: packview [--color=MODE] [--dos-memory KB] [--match PATTERNS] [PACK]\n"
    "       packview --headless [--keys SCRIPT] [--snapshots DIR] [--font-width 8|9]\n"
    "                [--dos-memory KB] [--match PATTERNS] [PACK]\n"
    "       packview --window [--font-width 8|9] [--crt-aspect] [--dos-memory KB]\n"
    "                [--match PATTERNS] [PACK]\n"
    "       packview --render FILE [--to bin|utf8|png] [--color=MODE] [--font-width 8|9]\n"
    "                [-o OUT]\n"
    "       packview --info FILE [--json]\n"
    "       packview --help | --version\n"
    "\n"
    "Views the art of PACK, a folder (default: the current one), an archive (ZIP, tar, 7z,\n"
    "LHA, RAR) or one art file: its *.LIT files, or when it holds none its ANS, ASC, ICE,\n"
    "DIZ, NFO, TXT, BIN, XB, PCB, ADF, IDF and AVT files, with their SAUCE titles, in a\n"
    "menu; Enter views a file, Escape leaves. '--' ends the options.\n"
    "\n"
    "  --color=MODE       colours: auto (default), truecolor, 256 or 16\n"
    "  --headless         no terminal: virtual clock, keys from SCRIPT, snapshots to DIR\n"
    "  --keys SCRIPT      tokens: up down pgup pgdn home end enter esc ctrl-c key:C,\n"
    "                     KEY+KEY (typed together), wait:MS, snap, snap@MS (at MS ms)\n"
    "  --snapshots DIR    write NNNN.json and its picture NNNN.png for each snap,\n"
    "                     end.json or exit.json at the end (--window: NNNN.png of the window)\n"
    "  --window           in a window, in the VGA's own pixels (640x400, or 720x400)\n"
    "  --crt-aspect       the window's picture stretched to the 4:3 of a CRT\n"
    "  --font-width 8|9   pixels a column of the pictures: 8 (default) or the 9-dot mode\n"
    "  --dos-memory KB    free conventional memory of the emulated DOS (default 560)\n"
    "  --match PATTERNS   list the files these DOS wildcards match, e.g. '*.ANS,*.ICE'\n"
    "  --render FILE      draw FILE ('-': standard input) as the viewer does and write it out\n"
    "  --to bin|utf8|png  bin: raw 160-byte rows (default; not onto a terminal);\n"
    "                     utf8: text, colours as --color gives (auto: 24-bit);\n"
    "                     png: a picture in the VGA font (not onto a terminal)\n"
    "  -o OUT, --output OUT  write to OUT instead of standard output\n"
    "  --info FILE        print FILE's SAUCE record and comments\n"
    "  --json             with --info: as JSON\n"
    "\n"
    "Exit status: 0 after Escape, the DOS error code after a failed file operation,\n"
    "255 after Ctrl-C, 2 for a usage or set-up error, 124 when a key script ends.\n";

namespace {

using Mode = CommandLine::Mode;

// A set of modes as bits.
using ModeSet = unsigned;

constexpr ModeSet modes(std::initializer_list<Mode> list) {
    ModeSet set = 0;
    for (const Mode mode : list) {
        set |= 1u << static_cast<unsigned>(mode);
    }
    return set;
}

constexpr bool has_mode(ModeSet set, Mode mode) {
    return (set & (1u << static_cast<unsigned>(mode))) != 0;
}

// Stores an option's value (empty for options without one); false with error set when it is not
// one the option takes.
using ApplyOption = bool (*)(CommandLine& line, const std::string& value, std::string& error);

// One option. An option with `selects` set chooses the run's mode; every other option means
// something only in `used_in`, and giving it in any other mode is an error.
struct KnownOption {
    const char* name;          // long name, without "--"
    char short_name;           // 0: none
    bool takes_value;
    std::optional<Mode> selects;
    ModeSet used_in;
    ApplyOption apply;
};

bool one_of(const std::string& value, std::initializer_list<std::string_view> allowed) {
    for (const std::string_view candidate : allowed) {
        if (value == candidate) {
            return true;
        }
    }
    return false;
}

bool apply_nothing(CommandLine&, const std::string&, std::string&) { return true; }

bool apply_color(CommandLine& line, const std::string& value, std::string& error) {
    if (!one_of(value, {"auto", "truecolor", "256", "16"})) {
        error = "--color must be auto, truecolor, 256 or 16, not '" + value + "'";
        return false;
    }
    line.color = value;
    return true;
}

bool apply_keys(CommandLine& line, const std::string& value, std::string&) {
    line.keys = value;
    return true;
}

bool apply_snapshots(CommandLine& line, const std::string& value, std::string& error) {
    if (value.empty()) {
        error = "--snapshots needs a folder name";
        return false;
    }
    line.snapshot_dir = value;
    return true;
}

bool apply_crt_aspect(CommandLine& line, const std::string&, std::string&) {
    line.crt_aspect = true;
    return true;
}

bool apply_dos_memory(CommandLine& line, const std::string& value, std::string& error) {
    unsigned kb = 0;
    const auto [end, failure] = std::from_chars(value.data(), value.data() + value.size(), kb);
    if (value.empty() || failure != std::errc() || end != value.data() + value.size() || kb > 640) {
        error = "--dos-memory takes a number of KB from 0 to 640, not '" + value + "'";
        return false;
    }
    line.dos_memory_kb = kb;
    return true;
}

bool apply_match(CommandLine& line, const std::string& value, std::string& error) {
    if (value.find_first_not_of(',') == std::string::npos) {
        error = "--match needs DOS wildcards, such as '*.ANS,*.ICE'";
        return false;
    }
    line.match = value;
    return true;
}

bool apply_render(CommandLine& line, const std::string& value, std::string& error) {
    if (value.empty()) {
        error = "--render needs a file name ('-' for standard input)";
        return false;
    }
    line.render_file = value;
    return true;
}

bool apply_to(CommandLine& line, const std::string& value, std::string& error) {
    if (!one_of(value, {"bin", "utf8", "png"})) {
        error = "--to must be bin, utf8 or png, not '" + value + "'";
        return false;
    }
    line.render_format = value;
    return true;
}

bool apply_font_width(CommandLine& line, const std::string& value, std::string& error) {
    if (!one_of(value, {"8", "9"})) {
        error = "--font-width must be 8 or 9, not '" + value + "'";
        return false;
    }
    line.font_width = value == "9" ? 9 : 8;
    return true;
}

bool apply_output(CommandLine& line, const std::string& value, std::string& error) {
    if (value.empty()) {
        error = "-o needs a file name";
        return false;
    }
    line.render_output = value;
    return true;
}

bool apply_info(CommandLine& line, const std::string& value, std::string& error) {
    if (value.empty()) {
        error = "--info needs a file name";
        return false;
    }
    line.info_file = value;
    return true;
}

bool apply_json(CommandLine& line, const std::string&, std::string&) {
    line.info_json = true;
    return true;
}

constexpr ModeSet VIEWERS = modes({Mode::terminal, Mode::headless, Mode::window});

// Every option packview takes. To add one: a row here, its field in CommandLine and its line in
// USAGE_TEXT.
const KnownOption OPTIONS[] = {
    {"help", 'h', false, Mode::help, 0, apply_nothing},
    {"version", 'V', false, Mode::version, 0, apply_nothing},
    {"headless", 0, false, Mode::headless, 0, apply_nothing},
    {"window", 0, false, Mode::window, 0, apply_nothing},
    {"render", 0, true, Mode::render, 0, apply_render},
    {"color", 0, true, std::nullopt, modes({Mode::terminal, Mode::render}), apply_color},
    {"keys", 0, true, std::nullopt, modes({Mode::headless, Mode::window}), apply_keys},
    {"snapshots", 0, true, std::nullopt, modes({Mode::headless, Mode::window}), apply_snapshots},
    {"crt-aspect", 0, false, std::nullopt, modes({Mode::window}), apply_crt_aspect},
    {"dos-memory", 0, true, std::nullopt, VIEWERS, apply_dos_memory},
    {"match", 0, true, std::nullopt, VIEWERS, apply_match},
    {"to", 0, true, std::nullopt, modes({Mode::render}), apply_to},
    {"output", 'o', true, std::nullopt, modes({Mode::render}), apply_output},
    {"font-width", 0, true, std::nullopt, modes({Mode::headless, Mode::window, Mode::render}), apply_font_width},
    {"info", 0, true, Mode::info, 0, apply_info},
    {"json", 0, false, std::nullopt, modes({Mode::info}), apply_json},
};
constexpr int OPTION_COUNT = static_cast<int>(std::size(OPTIONS));

// getopt_long's value for the option at `index` of OPTIONS: past every character, so that short
// and long forms map back to the same row.
constexpr int LONG_VALUE_BASE = 0x100;

// The option as the user may have typed it: "--name", or "-x" where it has a short form.
std::string display_name(const KnownOption& option, bool as_short) {
    return as_short && option.short_name != 0 ? std::string("-") + option.short_name : std::string("--") + option.name;
}

// The options that choose `mode`, for messages: "--render", or "the terminal viewer".
std::string mode_name(Mode mode) {
    for (const KnownOption& option : OPTIONS) {
        if (option.selects == mode) {
            return display_name(option, false);
        }
    }
    return "the terminal viewer";
}

std::string modes_phrase(ModeSet set) {
    std::string phrase;
    for (const Mode mode : {Mode::terminal, Mode::headless, Mode::window, Mode::render, Mode::info}) {
        if (has_mode(set, mode)) {
            phrase += (phrase.empty() ? "" : " or ") + mode_name(mode);
        }
    }
    return phrase;
}

struct GivenOption {
    int index;
    bool as_short;
};

int option_index_of_short(int short_name) {
    for (int index = 0; index < OPTION_COUNT; ++index) {
        if (OPTIONS[index].short_name == short_name) {
            return index;
        }
    }
    return -1;
}

// The long options that `typed` ("--he") abbreviates, separated by spaces.
std::string long_names_starting(const std::string& typed) {
    std::string names;
    for (const KnownOption& option : OPTIONS) {
        const std::string name = display_name(option, false);
        if (typed.size() > 2 && name.compare(0, typed.size(), typed) == 0) {
            names += (names.empty() ? "" : " ") + name;
        }
    }
    return names;
}

// Rules between options that the table cannot say.
bool check_combination(const CommandLine& line, const std::vector<GivenOption>& given, std::string& error) {
    if (line.mode == Mode::info && !line.pack_directory.empty()) {
        error = "--info takes no pack directory ('" + line.pack_directory + "' given)";
        return false;
    }
    if (line.mode == Mode::render) {
        if (!line.pack_directory.empty()) {
            error = "--render takes no pack directory ('" + line.pack_directory + "' given)";
            return false;
        }
        for (const GivenOption& option : given) {
            if (std::string_view(OPTIONS[option.index].name) == "color" && line.render_format != "utf8") {
                error = "--color does nothing with --to " + line.render_format + " (use --to utf8)";
                return false;
            }
            if (std::string_view(OPTIONS[option.index].name) == "font-width" && line.render_format != "png") {
                error = "--font-width does nothing with --to " + line.render_format + " (use --to png)";
                return false;
            }
        }
    }
    return true;
}

}  // namespace

std::optional<CommandLine> parse_command_line(int argc, char** argv, std::string& error) {
    std::string short_options = ":";  // a missing value is reported as ':', not '?'
    std::vector<option> long_options;
    for (int index = 0; index < OPTION_COUNT; ++index) {
        const KnownOption& known = OPTIONS[index];
        if (known.short_name != 0) {
            short_options += known.short_name;
            if (known.takes_value) {
                short_options += ':';
            }
        }
        long_options.push_back({known.name, known.takes_value ? required_argument : no_argument, nullptr, LONG_VALUE_BASE + index});
    }
    long_options.push_back({nullptr, 0, nullptr, 0});

    CommandLine line;
    std::optional<GivenOption> mode_option;
    std::vector<GivenOption> given;
    std::vector<std::string> operands;
    opterr = 0;
    optind = 0;  // restarts the scan (GNU), also when called again
    for (;;) {
        const int code = getopt_long(argc, argv, short_options.c_str(), long_options.data(), nullptr);
        if (code == -1) {
            break;
        }
        if (code == '?' || code == ':') {
            // optopt is the short option or the table value; for an unknown long option it is 0
            // and the word itself is the last one getopt looked at.
            std::string name;
            if (optopt >= LONG_VALUE_BASE) {
                name = display_name(OPTIONS[optopt - LONG_VALUE_BASE], false);
            } else if (optopt != 0) {
                const int index = option_index_of_short(optopt);
                name = index >= 0 ? display_name(OPTIONS[index], true) : std::string("-") + static_cast<char>(optopt);
            } else {
                name = argv[optind - 1];
                name = name.substr(0, name.find('='));
                const std::string candidates = long_names_starting(name);
                if (candidates.find(' ') != std::string::npos) {
                    error = "ambiguous option " + name + " (" + candidates + ")";
                    return std::nullopt;
                }
            }
            error = code == ':' ? name + " needs a value" : "unknown option " + name;
            return std::nullopt;
        }
        const bool as_short = code < LONG_VALUE_BASE;
        const int index = as_short ? option_index_of_short(code) : code - LONG_VALUE_BASE;
        if (index < 0) {
            error = "unknown option -" + std::string(1, static_cast<char>(code));
            return std::nullopt;
        }
        const KnownOption& known = OPTIONS[index];
        if (!known.apply(line, optarg != nullptr ? std::string(optarg) : std::string(), error)) {
            return std::nullopt;
        }
        if (known.selects == Mode::help || known.selects == Mode::version) {
            line.mode = *known.selects;
            return line;
        }
        if (known.selects) {
            if (mode_option && OPTIONS[mode_option->index].selects != known.selects) {
                error = display_name(OPTIONS[mode_option->index], false) + " and " + display_name(known, false) +
                        " cannot be used together";
                return std::nullopt;
            }
            mode_option = GivenOption{index, as_short};
            line.mode = *known.selects;
        } else {
            given.push_back({index, as_short});
        }
    }
    for (int i = optind; i < argc; ++i) {
        operands.emplace_back(argv[i]);
    }

    if (operands.size() > 1) {
        error = "only one pack directory may be given ('" + operands[0] + "', '" + operands[1] + "')";
        return std::nullopt;
    }
    if (!operands.empty()) {
        line.pack_directory = operands[0];
        if (line.pack_directory.empty()) {
            error = "the pack directory name is empty";
            return std::nullopt;
        }
    }
    for (const GivenOption& option : given) {
        const KnownOption& known = OPTIONS[option.index];
        if (!has_mode(known.used_in, line.mode)) {
            const std::string name = display_name(known, option.as_short);
            error = line.mode == Mode::terminal ? name + " needs " + modes_phrase(known.used_in)
                                                : name + " does nothing with " + mode_name(line.mode);
            return std::nullopt;
        }
    }
    if (!check_combination(line, given, error)) {
        return std::nullopt;
    }
    return line;
}
