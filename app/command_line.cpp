/*
 * Turns the words of the command line into one CommandLine, or into an error message and no
 * result. The work runs in stages: read_words sorts argv into options and operands,
 * find_mode_option settles the mode, then values are stored, operands handed to the mode, and
 * combinations checked. A single table, OPTIONS, drives the stages: its rows say what an option
 * takes, which mode it selects or belongs to, and the function that stores its value. The stages
 * depend on their order, since the late checks read fields that earlier ones fill in. Each stage
 * reports through the same error string, and the first failure ends the parse.
 */
#include "app/command_line.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "app/picture_shape.h"
#include "app/render_output.h"
#include "core/sauce_fonts.h"
#include "core/art.h"

const char* const USAGE_HINT = "try 'packview --help'";

// The ranges, defaults and lists of accepted words are typed out here and not built from the
// constants and tables the checks use, so a limit changed below has to be changed in this text as
// well.
const char* const USAGE_TEXT =
    "Usage: packview [--color=MODE] [--dos-memory KB] [--match PATTERNS] [--open FILE] [PACK]\n"
    "       packview --headless [--keys SCRIPT] [--snapshots DIR] [--font-width 8|9]\n"
    "                [--dos-memory KB] [--match PATTERNS] [PACK]\n"
    "       packview --window [--font-width 8|9] [--crt-aspect] [--dos-memory KB]\n"
    "                [--match PATTERNS] [PACK]\n"
    "       packview --render FILE [--to bin|utf8|png|gif] [--color=MODE] [--font-width 8|9]\n"
    "                [--columns N] [--font NAME] [--aspect auto|square|crt]\n"
    "                [--scale N] [--thumbnail W] [-o OUT] [--sync]\n"
    "       packview --render PACK... -o DIR/ [--to bin|utf8|png|gif] [--color=MODE]\n"
    "                [--font-width 8|9] [-j N] [--quiet] [--sync]\n"
    "       packview --render FILE --at MS [--baud N] [--to bin|utf8|png] [-o OUT]\n"
    "       packview --render FILE --to gif [--baud N] [--font-width 8|9] [-o OUT]\n"
    "       packview --play FILE [--baud N] [--headless | --window] [--match PATTERNS]\n"
    "       packview --site PACK... -o DIR/ [-j N] [--quiet] [--sync]\n"
    "       packview --info FILE [--json]\n"
    "       packview --list [--match PATTERNS] [--json] [PACK]\n"
    "       packview --list-fonts\n"
    "       packview --help | --version\n"
    "\n"
    "Views the art of PACK, a folder (default: the current one), an archive (ZIP, tar, 7z,\n"
    "LHA, RAR) or one art file: its *.LIT files, or when it holds none its ANS, ASC, ICE,\n"
    "DIZ, NFO, TXT, BIN, XB, PCB, ADF, IDF, AVT and TND files, with their SAUCE titles, in\n"
    "a menu; Enter views a file, Escape leaves. Options and operands come in any order;\n"
    "'--' ends the options.\n"
    "\n"
    "  --color=MODE       colours: auto (default), truecolor, 256 or 16\n"
    "  --headless         no terminal: virtual clock, keys from SCRIPT, snapshots to DIR\n"
    "  --keys SCRIPT      tokens: up down pgup pgdn home end enter esc space ctrl-c key:C,\n"
    "                     KEY+KEY (typed together), wait:MS, snap, snap@MS (at MS ms)\n"
    "  --snapshots DIR    write NNNN.json and its picture NNNN.png for each snap,\n"
    "                     end.json or exit.json at the end (--window: NNNN.png of the window)\n"
    "  --window           in a window, in the VGA's own pixels (640x400, or 720x400)\n"
    "  --crt-aspect       the window's picture stretched to the 4:3 of a CRT\n"
    "  --font-width 8|9   pixels a column of the pictures: 8 (default) or the 9-dot mode;\n"
    "                     --render: as the file's SAUCE letter spacing asks, else 8\n"
    "  --aspect auto|square|crt  --render --to png: auto (default) stretches the picture\n"
    "                     to a CRT's 4:3 where the SAUCE record asks for the legacy\n"
    "                     aspect ratio, square never does, crt always does\n"
    "  --scale N          --render --to png: every pixel N x N (1-8, default 1)\n"
    "  --thumbnail W      --render --to png: the picture shrunk by the whole factor that\n"
    "                     makes it at most W pixels wide, each pixel the mean of those\n"
    "                     it stands for\n"
    "  --font NAME        draw every file in the font NAME ('IBM VGA50', 'IBM EGA 850',\n"
    "                     'Amiga Topaz 1+'; 'vga': the VGA's own) in place of the one its\n"
    "                     SAUCE record names\n"
    "  --list-fonts       the font names this build draws and the packages they come from\n"
    "  --dos-memory KB    free conventional memory of the emulated DOS (default 560)\n"
    "  --match PATTERNS   list the files whose names or aliases these wildcards match,\n"
    "                     case ignored, e.g. '*.ANS,*.ICE'\n"
    "  --render FILE      draw FILE ('-': standard input), all of it, and write it out\n"
    "  --to bin|utf8|png|gif  bin: raw cells, 2 bytes each, a row the art's width (not onto\n"
    "                     a terminal);\n"
    "                     utf8: text, colours as --color gives (auto: 24-bit);\n"
    "                     png: a picture in the VGA font (not onto a terminal);\n"
    "                     gif: the playback at --baud as a moving picture (not onto\n"
    "                     a terminal);\n"
    "                     default: as -o's extension names it (.png, .gif, .bin, .txt\n"
    "                     or .utf8), else utf8 onto a terminal, else bin\n"
    "                     attribute bit 7 (ESC[5m) in png, utf8 and --at: a bright\n"
    "                     background where the file asks for iCE colours (SAUCE, XBin)\n"
    "                     and in a LIT file, as the viewer shows it; else blinking,\n"
    "                     drawn in its visible phase (bin keeps the bit)\n"
    "  -o OUT, --output OUT  write to OUT instead of standard output ('-': standard output)\n"
    "  --columns N        the width (1-4096) a text file without a SAUCE width wraps at\n"
    "                     (default 80); a render draws all of the art at its own width\n"
    "                     and height (a LIT file as the viewer's 80x1500 page)\n"
    "  --render PACK... -o DIR/  every art file of the folders, archives and files PACK into\n"
    "                     DIR, each as its name with the kind added (CAT.ANS.png)\n"
    "  --site PACK... -o DIR/  a web site of the packs in DIR: an index of the packs, a\n"
    "                     page a pack and a page a file (its picture, SAUCE record,\n"
    "                     the raw file, the page's viewer and player on it), and a\n"
    "                     search of titles, authors and groups; run again, it draws\n"
    "                     only the files that changed\n"
    "  -j N, --jobs N     with -o DIR/: render on N threads (default: the cores available)\n"
    "  --quiet            with -o DIR/: no progress line\n"
    "  --sync             with -o: each file written on disk before packview goes on\n"
    "  --open FILE        start with FILE of the pack (its name or alias) in the viewer;\n"
    "                     Escape goes back to the menu, which stands at it\n"
    "  --play             play FILE (or PACK's first file) as it arrived over a modem, in\n"
    "                     any frontend; at the end the last screen stays until a key\n"
    "                     keys: Space pause/resume, + - double/halve speed, Enter end, Esc quit\n"
    "  --at MS            --render the 80x25 screen as it stood MS ms into the file's\n"
    "                     playback, as a terminal showed it arriving ('end': at its end)\n"
    "  --baud N           --play and --at: bits a second (default 28800; 0: at once)\n"
    "  --info FILE        print FILE's SAUCE record and comments\n"
    "  --list             print the files of PACK as the menu holds them, one a line: alias,\n"
    "                     name, size, kind, width x height, title, author, group, date\n"
    "  --json             with --info or --list: as JSON\n"
    "\n"
    "Exit status: 0 after Escape, the DOS error code after a failed file operation,\n"
    "255 after Ctrl-C, 1 when --match chooses nothing or a file of --render -o DIR/\n"
    "failed, 2 for a usage or set-up error or output that cannot be written, 124 when a\n"
    "key script ends.\n";

namespace {

using Mode = CommandLine::Mode;

// A set of modes as bits.
using ModeSet = unsigned;

// Sets one bit for each mode, at the place of its enumerator's value: modes whose values are 0 and
// 2 give 1 | 4 = 5. Enumerator values must stay below the number of bits in an unsigned; being
// constexpr, a larger one used in a constant set fails to compile.
constexpr ModeSet modes(std::initializer_list<Mode> list) {
    ModeSet set = 0;
    for (const Mode mode : list) {
        set |= 1u << static_cast<unsigned>(mode);
    }
    return set;
}

// An empty set holds no mode, so the 0 in a row would make has_mode false for whatever mode is
// asked about.
constexpr bool has_mode(ModeSet set, Mode mode) {
    return (set & (1u << static_cast<unsigned>(mode))) != 0;
}

// What follows an option: nothing; a value, attached ("--to=png", "-oOUT") or as the next word;
// or, for an option that chooses a mode, the mode's one file, attached ("--render=F") or given
// as an operand anywhere on the line.
enum class Takes { nothing, value, operand };

// Stores an option's value (empty for options without one); false with error set when it is not
// one the option takes.
using ApplyOption = bool (*)(CommandLine& line, const std::string& value, std::string& error);

// One option. An option with `selects` set chooses the run's mode; every other option means
// something only in `used_in`, and giving it in any other mode is an error.
struct KnownOption {
    // Besides being what the user types, this is compared as text in check_combination ("baud",
    // "font-width", "sync" and others). Renaming a row without changing it there would silently
    // switch those rules off.
    const char* name;  // long name, without "--"
    char short_name;   // 0: none
    Takes takes;
    // Set on the options that choose a mode. parse_command_line passes over these when it stores
    // values; their files are stored later by apply_operands.
    std::optional<Mode> selects;
    // Read only where `selects` is empty, which is why the mode options carry 0 here.
    ModeSet used_in;
    // Runs once for each time an ordinary option is given, in the order typed. For a mode option
    // that takes operands it runs once for each operand instead.
    ApplyOption apply;
};

// The comparison is exact and minds case: "PNG" is not "png", and an empty value matches none of
// the lists used below.
bool one_of(const std::string& value, std::initializer_list<std::string_view> allowed) {
    for (const std::string_view candidate : allowed) {
        if (value == candidate) {
            return true;
        }
    }
    return false;
}

// A value that is a whole number, digits only, from `least` to `most`.
template <class Number>
bool whole_number(const std::string& value, Number least, Number most, Number& number) {
    // from_chars skips no spaces and takes no '+', nor a '-' for an unsigned type. It stops at the
    // first character that is no digit, so "12x" is caught by comparing `end` with the end of the
    // value, and a number too big for the type by `failure`. `number` may already hold an
    // out-of-range value when the result is false, so callers pass a local and copy it only on
    // success.
    const auto [end, failure] = std::from_chars(value.data(), value.data() + value.size(), number);
    return !value.empty() && failure == std::errc() && end == value.data() + value.size() && number >= least && number <= most;
}

// Fills the apply column for options whose whole effect is the mode they select.
bool apply_nothing(CommandLine&, const std::string&, std::string&) { return true; }

bool apply_color(CommandLine& line, const std::string& value, std::string& error) {
    if (!one_of(value, {"auto", "truecolor", "256", "16"})) {
        error = "--color must be auto, truecolor, 256 or 16, not '" + value + "'";
        return false;
    }
    line.color = value;
    return true;
}

// Accepts whatever text is given, an empty script too; nothing here looks at the tokens.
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
    // Both ends are allowed: 0 and 640 pass, 641 is refused. The bounds are written 0u and 640u
    // because whole_number deduces one type from all three number arguments.
    if (!whole_number(value, 0u, 640u, kb)) {
        error = "--dos-memory takes a number of KB from 0 to 640, not '" + value + "'";
        return false;
    }
    line.dos_memory_kb = kb;
    return true;
}

bool apply_match(CommandLine& line, const std::string& value, std::string& error) {
    // Finds no character other than a comma both in "" and in ",,", so a list without a single
    // pattern is refused. Empty entries beside a real one, as in ",*.ANS", are kept as typed.
    if (value.find_first_not_of(',') == std::string::npos) {
        error = "--match needs wildcards, such as '*.ANS,*.ICE'";
        return false;
    }
    line.match = value;
    return true;
}

// Runs once for each file operand and overwrites render_file each time; apply_operands puts the
// first file back when it is done.
bool apply_render(CommandLine& line, const std::string& value, std::string& error) {
    if (value.empty()) {
        error = "--render needs a file name ('-' for standard input)";
        return false;
    }
    line.render_file = value;
    return true;
}

bool apply_site(CommandLine& line, const std::string& value, std::string& error) {
    if (value.empty()) {
        error = "--site needs a pack: a folder, an archive or an art file";
        return false;
    }
    // Adds to the list where most setters replace, because --site takes several packs and this
    // runs once for each.
    line.site_packs.push_back(value);
    return true;
}

bool apply_to(CommandLine& line, const std::string& value, std::string& error) {
    if (!one_of(value, {"bin", "utf8", "png", "gif"})) {
        error = "--to must be bin, utf8, png or gif, not '" + value + "'";
        return false;
    }
    // An empty render_format is how parse_command_line knows that --to was not given and that the
    // format has to come from the output.
    line.render_format = value;
    return true;
}

bool apply_font(CommandLine& line, const std::string& value, std::string& error) {
    // Looked up while parsing, so a misspelt name ends the run with a usage error before a file is
    // opened.
    if (!font_name_known(value)) {
        error = "--font: no font is called '" + value + "' (see --list-fonts)";
        return false;
    }
    line.font = value;
    return true;
}

bool apply_font_width(CommandLine& line, const std::string& value, std::string& error) {
    if (!one_of(value, {"8", "9"})) {
        error = "--font-width must be 8 or 9, not '" + value + "'";
        return false;
    }
    line.font_width = value == "9" ? 9 : 8;
    // Kept beside the width so that an 8 the user typed can be told from the 8 that is only the
    // default.
    line.font_width_given = true;
    return true;
}

bool apply_aspect(CommandLine& line, const std::string& value, std::string& error) {
    if (!one_of(value, {"auto", "square", "crt"})) {
        error = "--aspect must be auto, square or crt, not '" + value + "'";
        return false;
    }
    line.aspect = value;
    return true;
}

bool apply_scale(CommandLine& line, const std::string& value, std::string& error) {
    unsigned scale = 0;
    // The cast gives the limit the same type as the other bounds; whole_number would not compile
    // with an int among unsigned arguments.
    if (!whole_number(value, 1u, static_cast<unsigned>(PICTURE_MAX_SCALE), scale)) {
        error = "--scale must be a whole number from 1 to " + std::to_string(PICTURE_MAX_SCALE) + ", not '" + value + "'";
        return false;
    }
    line.scale = static_cast<int>(scale);
    return true;
}

// The largest width accepted, itself included. It fits an int, so the cast in apply_thumbnail
// loses nothing.
constexpr unsigned MAX_THUMBNAIL_WIDTH = 8192;

bool apply_thumbnail(CommandLine& line, const std::string& value, std::string& error) {
    unsigned width = 0;
    if (!whole_number(value, 1u, MAX_THUMBNAIL_WIDTH, width)) {
        error = "--thumbnail must be a width from 1 to " + std::to_string(MAX_THUMBNAIL_WIDTH) + " pixels, not '" + value + "'";
        return false;
    }
    line.thumbnail_width = static_cast<int>(width);
    return true;
}

// "-" is standard output, as everywhere.
bool apply_output(CommandLine& line, const std::string& value, std::string& error) {
    if (value.empty()) {
        error = "-o needs a file name ('-' for standard output)";
        return false;
    }
    // From here on an empty render_output means standard output, whether "-o -" was typed or no -o
    // at all. The later checks rely on this one form: check_batch does not take it for a folder,
    // and --site and --sync refuse it.
    line.render_output = value == "-" ? std::string() : value;
    return true;
}

constexpr unsigned MAX_JOBS = 1024;

bool apply_columns(CommandLine& line, const std::string& value, std::string& error) {
    unsigned columns = 0;
    if (!whole_number(value, 1u, static_cast<unsigned>(OWN_PAGE_MAX_COLUMNS), columns)) {
        error = "--columns must be a width from 1 to " + std::to_string(OWN_PAGE_MAX_COLUMNS) + ", not '" + value + "'";
        return false;
    }
    line.render_columns = static_cast<int>(columns);
    return true;
}

bool apply_jobs(CommandLine& line, const std::string& value, std::string& error) {
    unsigned jobs = 0;
    // 0 is refused: the way to ask for as many threads as there are cores is to leave the option
    // out.
    if (!whole_number(value, 1u, MAX_JOBS, jobs)) {
        error = "-j must be a number of threads from 1 to " + std::to_string(MAX_JOBS) + ", not '" + value + "'";
        return false;
    }
    line.jobs = jobs;
    return true;
}

bool apply_quiet(CommandLine& line, const std::string&, std::string&) {
    line.quiet = true;
    return true;
}

bool apply_sync(CommandLine& line, const std::string&, std::string&) {
    line.sync = true;
    return true;
}

// The most ms --at takes: a day.
constexpr std::uint64_t MAX_AT_MS = 86'400'000;

bool apply_at(CommandLine& line, const std::string& value, std::string& error) {
    // Marks that --at was given in either form, a time or "end"; check_combination lets --baud
    // through on the strength of it.
    line.render_screen = true;
    if (value == "end") {
        line.render_at_end = true;
        return true;
    }
    std::uint64_t ms = 0;
    if (!whole_number(value, std::uint64_t{0}, MAX_AT_MS, ms)) {
        error = "--at takes a number of ms from 0 to " + std::to_string(MAX_AT_MS) + ", or end, not '" + value + "'";
        return false;
    }
    // With --at given twice the last one counts: after "--at end --at 500" the flag has to be
    // dropped again, or the end would still be asked for beside the 500 ms.
    line.render_at_end = false;
    line.render_at_ms = ms;
    return true;
}

// Only the number is judged here, 0 included. Whether a speed means anything depends on --play,
// --at and --to, which may come later on the line, so check_combination decides that once
// everything is stored.
bool apply_baud(CommandLine& line, const std::string& value, std::string& error) {
    std::uint32_t baud = 0;
    if (!whole_number(value, std::uint32_t{0}, MAX_BAUD, baud)) {
        error = "--baud takes bits a second from 0 (at once) to " + std::to_string(MAX_BAUD) + ", not '" + value + "'";
        return false;
    }
    line.baud = baud;
    return true;
}

// FILE in "--play FILE" is not this option's value. It is an ordinary operand, which
// apply_operands hands to apply_pack like a viewer's pack.
bool apply_play(CommandLine& line, const std::string&, std::string&) {
    line.play = true;
    return true;
}

bool apply_open(CommandLine& line, const std::string& value, std::string& error) {
    if (value.empty()) {
        error = "--open needs a file name";
        return false;
    }
    line.open = value;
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

// Serves both the viewers' operand and the row of --list, so its message names no option. An empty
// word on the command line, as in packview "", arrives here as an operand and is refused.
bool apply_pack(CommandLine& line, const std::string& value, std::string& error) {
    if (value.empty()) {
        error = "the pack directory name is empty";
        return false;
    }
    line.pack_directory = value;
    return true;
}

bool apply_json(CommandLine& line, const std::string&, std::string&) {
    line.json = true;
    return true;
}

// The modes that show a pack interactively or by script; options shared by all three name this set
// so that their rows stay alike.
constexpr ModeSet VIEWERS = modes({Mode::terminal, Mode::headless, Mode::window});

// Every option packview takes. To add one: a row here, its field in CommandLine and its line in
// USAGE_TEXT.
const KnownOption OPTIONS[] = {
    {"help", 'h', Takes::nothing, Mode::help, 0, apply_nothing},
    {"version", 'V', Takes::nothing, Mode::version, 0, apply_nothing},
    {"headless", 0, Takes::nothing, Mode::headless, 0, apply_nothing},
    {"window", 0, Takes::nothing, Mode::window, 0, apply_nothing},
    {"render", 0, Takes::operand, Mode::render, 0, apply_render},
    {"site", 0, Takes::operand, Mode::site, 0, apply_site},
    {"color", 0, Takes::value, std::nullopt, modes({Mode::terminal, Mode::render}), apply_color},
    {"keys", 0, Takes::value, std::nullopt, modes({Mode::headless, Mode::window}), apply_keys},
    {"snapshots", 0, Takes::value, std::nullopt, modes({Mode::headless, Mode::window}), apply_snapshots},
    {"crt-aspect", 0, Takes::nothing, std::nullopt, modes({Mode::window}), apply_crt_aspect},
    {"dos-memory", 0, Takes::value, std::nullopt, VIEWERS, apply_dos_memory},
    {"match", 0, Takes::value, std::nullopt, VIEWERS | modes({Mode::list}), apply_match},
    {"to", 0, Takes::value, std::nullopt, modes({Mode::render}), apply_to},
    {"output", 'o', Takes::value, std::nullopt, modes({Mode::render, Mode::site}), apply_output},
    {"font-width", 0, Takes::value, std::nullopt, modes({Mode::headless, Mode::window, Mode::render}), apply_font_width},
    {"font", 0, Takes::value, std::nullopt, VIEWERS | modes({Mode::render}), apply_font},
    {"list-fonts", 0, Takes::nothing, Mode::fonts, 0, apply_nothing},
    {"columns", 0, Takes::value, std::nullopt, modes({Mode::render}), apply_columns},
    {"aspect", 0, Takes::value, std::nullopt, modes({Mode::render}), apply_aspect},
    {"scale", 0, Takes::value, std::nullopt, modes({Mode::render}), apply_scale},
    {"thumbnail", 0, Takes::value, std::nullopt, modes({Mode::render}), apply_thumbnail},
    {"jobs", 'j', Takes::value, std::nullopt, modes({Mode::render, Mode::site}), apply_jobs},
    {"quiet", 0, Takes::nothing, std::nullopt, modes({Mode::render, Mode::site}), apply_quiet},
    {"sync", 0, Takes::nothing, std::nullopt, modes({Mode::render, Mode::site}), apply_sync},
    {"at", 0, Takes::value, std::nullopt, modes({Mode::render}), apply_at},
    {"play", 0, Takes::nothing, std::nullopt, VIEWERS, apply_play},
    {"baud", 0, Takes::value, std::nullopt, VIEWERS | modes({Mode::render}), apply_baud},
    {"open", 0, Takes::value, std::nullopt, VIEWERS, apply_open},
    {"info", 0, Takes::operand, Mode::info, 0, apply_info},
    {"list", 0, Takes::operand, Mode::list, 0, apply_pack},
    {"json", 0, Takes::nothing, std::nullopt, modes({Mode::info, Mode::list}), apply_json},
};

// The option as the user may have typed it: "--name", or "-x" where it has a short form.
std::string display_name(const KnownOption& option, bool as_short) {
    return as_short && option.short_name != 0 ? std::string("-") + option.short_name : std::string("--") + option.name;
}

// The options that choose `mode`, for messages: "--render", or "the terminal viewer".
std::string mode_name(Mode mode) {
    // An option without `selects` never equals a mode, so only the rows that choose one are found.
    // No row selects the terminal viewer, the mode of a line without a mode option, and that is
    // why it gets words instead of an option's name.
    for (const KnownOption& option : OPTIONS) {
        if (option.selects == mode) {
            return display_name(option, false);
        }
    }
    return "the terminal viewer";
}

// Names the modes of a set for an error message: the set of --keys gives "--headless or --window".
// The order is that of the list in the loop, not the order of the table. A mode absent from that
// list is left out of the phrase, so a new mode that appears in some used_in has to be added here.
std::string modes_phrase(ModeSet set) {
    std::string phrase;
    for (const Mode mode : {Mode::terminal, Mode::headless, Mode::window, Mode::render, Mode::site, Mode::info, Mode::list}) {
        if (has_mode(set, mode)) {
            phrase += (phrase.empty() ? "" : " or ") + mode_name(mode);
        }
    }
    return phrase;
}

// "'a', 'b'": operands as messages quote them.
std::string quoted_list(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) {
        text += (text.empty() ? "'" : ", '") + word + "'";
    }
    return text;
}

// An option as given on the command line, with its value when it takes one (or its attached
// operand, `attached` set).
struct GivenOption {
    // Points into OPTIONS, which lives as long as the program, so copying or moving a GivenOption
    // is harmless.
    const KnownOption* option;
    // Remembered so that messages show the option in the form typed: "-j needs a value" for -j,
    // "--jobs needs a value" for --jobs.
    bool as_short;
    std::string value;
    // Tells "--render=" from "--render", both of which have an empty value. The first hands an
    // empty file name to apply_operands, where apply_render refuses it; the second takes its file
    // from the operands.
    bool attached = false;
};

// The words of the command line sorted into options and operands.
struct Words {
    // In the order typed. find_mode_option hands out a pointer to an element, so the vector must
    // not grow or go away while that pointer is in use.
    std::vector<GivenOption> options;
    std::vector<std::string> operands;
};

// Rows without a short form hold 0, and a character inside an argv word is never 0, so those rows
// cannot match.
const KnownOption* find_short(char name) {
    for (const KnownOption& option : OPTIONS) {
        if (option.short_name == name) {
            return &option;
        }
    }
    return nullptr;
}

// The long option `name` names, exactly or as the only option it abbreviates; null with error set.
const KnownOption* find_long(std::string_view name, std::string& error) {
    // Abbreviations are collected over the whole table because an exact name may stand after a
    // longer one: "font" comes after "font-width", and --font must still mean itself. --fon
    // matches both and is reported as ambiguous, while --th can only be --thumbnail.
    std::vector<const KnownOption*> candidates;
    for (const KnownOption& option : OPTIONS) {
        if (name == option.name) {
            return &option;
        }
        // An empty name, as in "--=x", would be the beginning of every option. Leaving it out here
        // makes it an unknown option rather than an ambiguous one that lists the whole table.
        if (!name.empty() && std::string_view(option.name).substr(0, name.size()) == name) {
            candidates.push_back(&option);
        }
    }
    // A new row can make an abbreviation that worked until then ambiguous, and so break scripts
    // that use it.
    if (candidates.size() == 1) {
        return candidates.front();
    }
    if (candidates.empty()) {
        error = "unknown option --" + std::string(name);
        return nullptr;
    }
    std::string names;
    for (const KnownOption* option : candidates) {
        names += (names.empty() ? "" : " ") + display_name(*option, false);
    }
    error = "ambiguous option --" + std::string(name) + " (" + names + ")";
    return nullptr;
}

// The value of an option that takes one, from the next word; false with error set when there is
// none, or when the next word is itself an option (a value that begins with "--" is given
// attached: --output=--name).
bool next_word_value(const GivenOption& given, int argc, const char* const* argv, int& index, std::string& value,
                     std::string& error) {
    const std::string name = display_name(*given.option, given.as_short);
    if (index + 1 >= argc) {
        error = name + " needs a value";
        return false;
    }
    const std::string_view next = argv[index + 1];
    // Only two dashes are refused. A word with one dash is taken as the value, which "-o -" needs
    // for standard output.
    if (next.substr(0, 2) == "--") {
        error = name + " needs a value, and '" + std::string(next) + "' is an option (for a value that begins with '--', write --" +
                given.option->name + "=VALUE)";
        return false;
    }
    value = next;
    // Moves the caller's place in argv past the value; without this read_words would read the same
    // word again as an operand.
    ++index;
    return true;
}

// One word that begins with "--" (and is more than "--"), with the value it takes.
bool read_long_option(int argc, const char* const* argv, int& index, Words& words, std::string& error) {
    const std::string_view word = std::string_view(argv[index]).substr(2);
    // Only the first '=' divides the word, so "--output=a=b" gives the value "a=b". Without one
    // `equals` is npos, and the substr on the next line takes the whole word as the name.
    const std::size_t equals = word.find('=');
    const KnownOption* option = find_long(word.substr(0, equals), error);
    if (option == nullptr) {
        return false;
    }
    // An option of kind Takes::operand without '=' passes both branches below with its value left
    // empty: the next word is not claimed for it but sorted as usual, so options may stand between
    // --render and its file.
    GivenOption given{option, false, {}, equals != std::string_view::npos};
    if (given.attached) {
        if (option->takes == Takes::nothing) {
            error = display_name(*option, false) + " takes no value";
            return false;
        }
        given.value = word.substr(equals + 1);
    } else if (option->takes == Takes::value && !next_word_value(given, argc, argv, index, given.value, error)) {
        return false;
    }
    words.options.push_back(std::move(given));
    return true;
}

// One word of short options ("-h", "-oOUT", "-o OUT", "-hV"), with the value the last may take.
bool read_short_options(int argc, const char* const* argv, int& index, Words& words, std::string& error) {
    // Walks the letters after the dash. "-hV" gives two options, while a letter that takes a value
    // ends the walk: "-oOUT" gives "OUT", and "-o" at the end of a word takes the next word. No
    // '=' is stripped, so "-o=x" gives the value "=x".
    const std::string_view word = argv[index];
    for (std::size_t at = 1; at < word.size(); ++at) {
        const KnownOption* option = find_short(word[at]);
        if (option == nullptr) {
            error = "unknown option -" + std::string(1, word[at]);
            return false;
        }
        GivenOption given{option, true, {}, false};
        // The options that have a short form take nothing or a value. A short form for a
        // Takes::operand row would claim the next word here, and with `attached` false
        // apply_operands would then leave that value out.
        if (option->takes != Takes::nothing) {
            if (at + 1 < word.size()) {
                given.value = word.substr(at + 1);
            } else if (!next_word_value(given, argc, argv, index, given.value, error)) {
                return false;
            }
            words.options.push_back(std::move(given));
            return true;
        }
        words.options.push_back(std::move(given));
    }
    return true;
}

// Starts at 1 because argv[0] is the program's name. The two readers may move `index` on past a
// value they consume.
std::optional<Words> read_words(int argc, const char* const* argv, std::string& error) {
    Words words;
    bool options_ended = false;
    for (int index = 1; index < argc; ++index) {
        const std::string_view word = argv[index];
        // Words shorter than two characters, "" and "-", can be no option and count as operands;
        // after "--" every word does, so a file called "-x" can be given.
        if (options_ended || word.size() < 2 || word[0] != '-') {
            words.operands.emplace_back(word);  // "-" too: standard input for --render
        } else if (word == "--") {
            options_ended = true;
        } else if (word[1] == '-' ? !read_long_option(argc, argv, index, words, error)
                                  : !read_short_options(argc, argv, index, words, error)) {
            return std::nullopt;
        }
    }
    return words;
}

// Only these two override other modes. --list-fonts is not among them, so together with --render
// it is refused as a second mode.
bool asks_for_text(const GivenOption& given) {
    return given.option->selects == Mode::help || given.option->selects == Mode::version;
}

// The option that chooses the run's mode, if any; false with error set when two modes are asked.
// --help and --version answer whatever else is asked.
bool find_mode_option(const Words& words, const GivenOption*& chosen, std::string& error) {
    chosen = nullptr;
    // A pass of its own, ahead of the conflict check: "--render=a --info=b --help" shows the help
    // instead of complaining about the first two. Of --help and --version the one typed first
    // wins.
    for (const GivenOption& given : words.options) {
        if (asks_for_text(given)) {
            chosen = &given;
            return true;
        }
    }
    for (const GivenOption& given : words.options) {
        if (!given.option->selects) {
            continue;
        }
        // Modes are compared, not occurrences, so the same option may be repeated: "--render=a
        // --render=b" is one mode with two files.
        if (chosen != nullptr && chosen->option->selects != given.option->selects) {
            error = display_name(*chosen->option, false) + " and " + display_name(*given.option, false) +
                    " cannot be used together";
            return false;
        }
        if (chosen == nullptr || given.attached) {
            chosen = &given;
        }
    }
    return true;
}

// The operands for the mode: the viewers' and --list's one pack, --render's and --info's one
// file (attached to the option or an operand).
bool apply_operands(CommandLine& line, const Words& words, const GivenOption* mode_option, std::string& error) {
    std::vector<std::string> given = words.operands;
    // Walking backwards while inserting at the front keeps the attached files in the order typed
    // and puts them before the plain operands: "--render=a c --render=b" starts as c, becomes b c,
    // then a b c.
    for (auto option = words.options.rbegin(); option != words.options.rend(); ++option) {
        if (option->option->selects && option->option->takes == Takes::operand && option->attached) {
            given.insert(given.begin(), option->value);
        }
    }
    // The viewers: no mode option at all, or one such as --headless that takes no operand of its
    // own. They accept at most one pack, and without one pack_directory keeps its default.
    if (mode_option == nullptr || mode_option->option->takes != Takes::operand) {
        if (given.size() > 1) {
            error = "only one pack directory may be given (" + quoted_list(given) + ")";
            return false;
        }
        return given.empty() || apply_pack(line, given.front(), error);
    }
    const KnownOption& option = *mode_option->option;
    const bool pack = line.mode == Mode::list;
    // These two modes take any number of operands from one up. --list takes one or none, and
    // --info exactly one.
    const bool many = line.mode == Mode::render || line.mode == Mode::site;
    if (given.size() > 1 && !many) {
        error = display_name(option, false) + " takes one " + (pack ? "pack" : "file") + " (" + quoted_list(given) + " given)";
        return false;
    }
    if (given.empty()) {
        if (pack) {
            return true;  // the current folder
        }
        error = display_name(option, false) + (line.mode == Mode::site ? " needs a pack: a folder, an archive or an art file"
                                               : " needs a file" + std::string(line.mode == Mode::render ? " ('-' for standard input)" : ""));
        return false;
    }
    for (const std::string& file : given) {
        if (!option.apply(line, file, error)) {
            return false;
        }
        if (line.mode == Mode::render) {
            // The full list is kept beside render_file because check_batch needs to count the
            // files and look at each name.
            line.render_files.push_back(file);
        }
    }
    if (line.mode == Mode::render) {
        // apply_render stored each file in turn, so after "--render a b" render_file holds b; this
        // sets it to the first file again.
        line.render_file = given.front();
    }
    return true;
}

bool names_folder(const std::string& path) {
    // stat follows links, so a link to a folder counts as a folder. A path that does not exist or
    // cannot be examined gives false, which is why an output folder still to be made has to be
    // written with a trailing '/'.
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Whether --render renders a pack into a folder (several operands, or -o naming a folder); false
// with error set when its files and its output do not go together.
bool check_batch(CommandLine& line, std::string& error) {
    const std::string& output = line.render_output;
    // "-o out/" means a folder whether or not it exists, "-o out" only when a folder of that name
    // is there already. The empty test comes first because back() must not be called on an empty
    // string.
    const bool folder_output = !output.empty() && (output.back() == '/' || names_folder(output));
    // One file with a folder as output is a batch too. Several files with a plain output file are
    // also marked as one, only to be refused just below.
    line.render_batch = folder_output || line.render_files.size() > 1;
    if (!line.render_batch) {
        return true;
    }
    if (!folder_output) {
        error = "--render of several files (" + quoted_list(line.render_files) + ") writes into a folder: give -o DIR/";
        return false;
    }
    for (const std::string& file : line.render_files) {
        if (file == "-") {
            error = "standard input ('-') cannot be rendered into a folder; give its file's name";
            return false;
        }
    }
    return true;
}

std::string lower_case(std::string text) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // bytes above 127 would be where char is signed.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The kind of output --render writes without --to: the one the output file's extension names
// (.png, .bin, .txt or .utf8, case ignored), else utf8 onto a terminal and bin elsewhere. A batch's
// outputs are named after their inputs.
std::string render_format_of_output(const CommandLine& line) {
    if (!line.render_batch) {
        const std::string extension = lower_case(std::filesystem::path(line.render_output).extension().string());
        // The name without its dot is returned as the format, so "-o CAT.PNG" gives "png"; each
        // extension tested here must therefore also be a word that --to accepts. A file called
        // just ".png" has no extension by the rules of std::filesystem and goes on to the terminal
        // test.
        if (extension == ".png" || extension == ".bin" || extension == ".gif") {
            return extension.substr(1);
        }
        if (extension == ".txt" || extension == ".utf8") {
            return "utf8";
        }
    }
    // A batch without --to gets "bin" even when started from a terminal, since its output goes
    // into files.
    return !line.render_batch && output_is_terminal(line.render_output) ? "utf8" : "bin";
}

// Rules between options that the table cannot say.
bool check_combination(const CommandLine& line, const Words& words, std::string& error) {
    if (line.mode != Mode::render) {
        // Looks through the words and not the stored fields, because a field does not show whether
        // its value was typed or is the default.
        for (const GivenOption& given : words.options) {
            if (std::string_view(given.option->name) == "baud" && !line.play) {
                error = "--baud does nothing without --play (it sets the speed of a playback)";
                return false;
            }
        }
        return true;
    }
    // Needs render_batch and render_format in their final state. The format may be a derived one:
    // "--render CAT.ANS --color=16 -o CAT.png" is refused because the extension has already made
    // it png, though --to was never typed.
    for (const GivenOption& given : words.options) {
        const std::string_view name = given.option->name;
        if (name == "color" && line.render_format != "utf8") {
            error = "--color does nothing with --to " + line.render_format + " (use --to utf8)";
            return false;
        }
        if (name == "font-width" && line.render_format != "png" && line.render_format != "gif") {
            error = "--font-width does nothing with --to " + line.render_format + " (use --to png)";
            return false;
        }
        if (name == "baud" && !line.render_screen && line.render_format != "gif") {
            error = "--baud does nothing without --at or --to gif (it sets the speed of a playback)";
            return false;
        }
        if (name == "at" && line.render_format == "gif") {
            error = "--at does nothing with --to gif (the animation is the whole playback)";
            return false;
        }
        // Holds for "-o -" as well, which apply_output stored as an empty name.
        if (name == "sync" && line.render_output.empty()) {
            error = "--sync does nothing without -o (it puts the written files on disk)";
            return false;
        }
        if ((name == "jobs" || name == "quiet") && !line.render_batch) {
            error = display_name(*given.option, given.as_short) + " does nothing with one file (it renders a pack: -o DIR/)";
            return false;
        }
    }
    return true;
}

}  // namespace

// The order of steps decides which of several mistakes is reported: a malformed word first, then
// clashing modes, bad values, operands, options foreign to the mode, and last the rules between
// options. `words` stays const and in scope to the end, since mode_option points into it.
std::optional<CommandLine> parse_command_line(int argc, const char* const* argv, std::string& error) {
    const std::optional<Words> words = read_words(argc, argv, error);
    const GivenOption* mode_option = nullptr;
    if (!words || !find_mode_option(*words, mode_option, error)) {
        return std::nullopt;
    }
    CommandLine line;
    // Reading `selects` unchecked is sound because find_mode_option only ever chooses an option
    // that has it set.
    line.mode = mode_option != nullptr ? *mode_option->option->selects : Mode::terminal;
    // Leaves before any value is stored or checked, so "--help --color=blue" still shows the help.
    // An unknown option is refused all the same, as read_words ran earlier, and so is an operand.
    if (line.mode == Mode::help || line.mode == Mode::version || line.mode == Mode::fonts) {
        if (!words->operands.empty()) {
            error = display_name(*mode_option->option, false) + " takes no operand (" + quoted_list(words->operands) + " given)";
            return std::nullopt;
        }
        return line;
    }
    // Values are stored in the order typed, so of an option given twice the last value stays,
    // though an earlier bad one still ends the parse.
    for (const GivenOption& given : words->options) {
        if (!given.option->selects && !given.option->apply(line, given.value, error)) {
            return std::nullopt;
        }
    }
    if (!apply_operands(line, *words, mode_option, error)) {
        return std::nullopt;
    }
    for (const GivenOption& given : words->options) {
        const KnownOption& known = *given.option;
        if (!known.selects && !has_mode(known.used_in, line.mode)) {
            const std::string name = display_name(known, given.as_short);
            // The terminal viewer is what runs when no mode was asked for, so there the message
            // says what is lacking: "--keys needs --headless or --window". Under a chosen mode it
            // names the clash instead: "--keys does nothing with --render".
            error = line.mode == Mode::terminal ? name + " needs " + modes_phrase(known.used_in)
                                                : name + " does nothing with " + mode_name(line.mode);
            return std::nullopt;
        }
    }
    // Has to run before the format is derived, because render_format_of_output looks at
    // render_batch to decide whether the output's extension counts.
    if (line.mode == Mode::render && !check_batch(line, error)) {
        return std::nullopt;
    }
    if (line.mode == Mode::site && line.render_output.empty()) {
        error = "--site writes the site into a folder: give -o DIR/";
        return std::nullopt;
    }
    // Fills in the format only where --to left it empty, and before check_combination, whose rules
    // for --color, --font-width, --baud and --at compare it.
    if (line.mode == Mode::render && line.render_format.empty()) {
        line.render_format = render_format_of_output(line);
    }
    if (!check_combination(line, *words, error)) {
        return std::nullopt;
    }
    return line;
}
