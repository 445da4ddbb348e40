#include "app/command_line.h"

#include <charconv>
#include <string_view>

const char* const USAGE_TEXT =
    "Usage: packview [--color=auto|truecolor|256|16] [--dos-memory KB] [DIR]\n"
    "       packview --headless [--keys SCRIPT] [--snapshots DIR] [--dos-memory KB] [DIR]\n"
    "       packview --render FILE [--to bin|utf8] [-o OUT]\n"
    "       packview --help | --version\n"
    "\n"
    "Views every *.LIT file of DIR (default: the current directory): ANSI art in CP437 with\n"
    "SAUCE titles, in a menu; Enter views a file, Escape leaves.\n"
    "\n"
    "  --color=MODE       terminal colours: auto (default), truecolor, 256 or 16\n"
    "  --headless         no terminal: virtual clock, keys from SCRIPT, snapshots to DIR\n"
    "  --keys SCRIPT      tokens: up down pgup pgdn home end enter esc ctrl-c key:C,\n"
    "                     KEY+KEY (typed together), wait:MS, snap\n"
    "  --snapshots DIR    write NNNN.json for each snap, end.json or exit.json at the end\n"
    "  --dos-memory KB    free conventional memory of the emulated DOS (default 560)\n"
    "  --render FILE      draw FILE as the viewer does and write it out\n"
    "  --to bin|utf8      bin: raw 160-byte rows (default); utf8: text with 24-bit colours\n"
    "  -o OUT             write to OUT instead of standard output\n"
    "\n"
    "Exit status: 0 after Escape, the DOS error code after a failed file operation,\n"
    "255 after Ctrl-C, 2 for a usage or set-up error, 124 when a key script ends.\n";

namespace {

bool take_value(int argc, char** argv, int& i, std::string_view option, std::string& value, std::string& error) {
    const std::string_view argument = argv[i];
    if (argument.size() > option.size() && argument.substr(0, option.size()) == option &&
        argument[option.size()] == '=') {
        value = std::string(argument.substr(option.size() + 1));
        return true;
    }
    if (i + 1 >= argc) {
        error = std::string(option) + " needs a value";
        return false;
    }
    value = argv[++i];
    return true;
}

bool is_option(std::string_view argument, std::string_view option) {
    return argument == option ||
           (argument.size() > option.size() && argument.substr(0, option.size()) == option && argument[option.size()] == '=');
}

}  // namespace

std::optional<CommandLine> parse_command_line(int argc, char** argv, std::string& error) {
    CommandLine line;
    bool headless = false;
    bool render = false;
    bool terminal_option = false;
    bool headless_option = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            line.mode = CommandLine::Mode::help;
            return line;
        }
        if (argument == "--version" || argument == "-V") {
            line.mode = CommandLine::Mode::version;
            return line;
        }
        if (argument == "--headless") {
            headless = true;
        } else if (is_option(argument, "--color")) {
            if (!take_value(argc, argv, i, "--color", line.color, error)) {
                return std::nullopt;
            }
            if (line.color != "auto" && line.color != "truecolor" && line.color != "256" && line.color != "16") {
                error = "--color must be auto, truecolor, 256 or 16";
                return std::nullopt;
            }
            terminal_option = true;
        } else if (is_option(argument, "--keys")) {
            if (!take_value(argc, argv, i, "--keys", line.keys, error)) {
                return std::nullopt;
            }
            headless_option = true;
        } else if (is_option(argument, "--snapshots")) {
            if (!take_value(argc, argv, i, "--snapshots", line.snapshot_dir, error)) {
                return std::nullopt;
            }
            headless_option = true;
        } else if (is_option(argument, "--dos-memory")) {
            std::string value;
            if (!take_value(argc, argv, i, "--dos-memory", value, error)) {
                return std::nullopt;
            }
            const auto [end, failure] = std::from_chars(value.data(), value.data() + value.size(), line.dos_memory_kb);
            if (value.empty() || failure != std::errc() || end != value.data() + value.size() || line.dos_memory_kb > 640) {
                error = "--dos-memory takes a number of KB from 0 to 640";
                return std::nullopt;
            }
        } else if (is_option(argument, "--render")) {
            if (!take_value(argc, argv, i, "--render", line.render_file, error)) {
                return std::nullopt;
            }
            render = true;
        } else if (is_option(argument, "--to")) {
            if (!take_value(argc, argv, i, "--to", line.render_format, error)) {
                return std::nullopt;
            }
            if (line.render_format != "bin" && line.render_format != "utf8") {
                error = "--to must be bin or utf8";
                return std::nullopt;
            }
        } else if (argument == "-o" || is_option(argument, "--output")) {
            if (!take_value(argc, argv, i, argument == "-o" ? "-o" : "--output", line.render_output, error)) {
                return std::nullopt;
            }
        } else if (argument.size() > 1 && argument[0] == '-') {
            error = "unknown option " + std::string(argument);
            return std::nullopt;
        } else if (line.pack_directory.empty()) {
            line.pack_directory = std::string(argument);
        } else {
            error = "only one pack directory may be given";
            return std::nullopt;
        }
    }
    if (render) {
        if (headless || !line.pack_directory.empty()) {
            error = "--render takes no pack directory and no --headless";
            return std::nullopt;
        }
        line.mode = CommandLine::Mode::render;
    } else if (headless) {
        line.mode = CommandLine::Mode::headless;
        if (terminal_option) {
            error = "--color is for the terminal, not --headless";
            return std::nullopt;
        }
    } else if (headless_option) {
        error = "--keys and --snapshots need --headless";
        return std::nullopt;
    }
    return line;
}
