// packview's command line.
#pragma once
#include <optional>
#include <string>

struct CommandLine {
    enum class Mode { terminal, headless, render, help, version };
    Mode mode = Mode::terminal;
    std::string pack_directory;    // empty: the current directory
    std::string color = "auto";    // terminal: auto, truecolor, 256, 16
    std::string keys;              // headless key script
    std::string snapshot_dir;      // headless snapshots
    unsigned dos_memory_kb = 560;  // headless free conventional memory
    std::string render_file;
    std::string render_format = "bin";
    std::string render_output;     // empty: standard output
};

// The parsed arguments, or nothing with error set.
std::optional<CommandLine> parse_command_line(int argc, char** argv, std::string& error);

extern const char* const USAGE_TEXT;
