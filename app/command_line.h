// packview's command line.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/art_playback.h"

struct CommandLine {
    // What the run does; --headless, --window, --render, --site, --info and --list choose their modes, the
    // terminal viewer is the default.
    enum class Mode { terminal, headless, window, render, site, info, list, fonts, help, version };
    Mode mode = Mode::terminal;
    std::string pack_directory;    // viewers and --list: a folder, an archive or one art file; empty: the current folder
    std::string match;             // DOS wildcards of the files to list; empty: the pack's art
    std::string color = "auto";    // terminal and --render --to utf8: auto, truecolor, 256, 16
    std::string keys;              // headless key script; window: typed into the window
    std::string snapshot_dir;      // headless snapshots; window: screenshots
    int font_width = 8;            // pixels a column of the pictures (headless, --render --to png, window)
    bool font_width_given = false; // --render: else as the file's SAUCE letter spacing asks
    std::string aspect = "auto";   // --render --to png: auto (as the SAUCE record asks), square or crt
    int scale = 1;                 // --render --to png: whole pixels, 1-8
    int thumbnail_width = 0;       // --render --to png: the picture shrunk to at most this wide; 0: none
    std::string font;              // --font: the font every file is drawn in, in place of its record's; empty: each its own
    unsigned dos_memory_kb = 560;  // free conventional memory of the emulated DOS
    bool crt_aspect = false;       // window: the picture stretched to 4:3
    std::string render_file;       // "-": standard input; the first of render_files
    std::vector<std::string> render_files;  // every FILE, folder or archive given to --render
    // --render of packs into a folder: -o DIR/ (or a folder), or several operands.
    bool render_batch = false;
    std::vector<std::string> site_packs;   // --site: the packs of the site, written into render_output
    unsigned jobs = 0;             // batch: threads (-j N); 0: the cores available
    bool quiet = false;            // batch: no progress line
    bool sync = false;             // --render to files: each on disk before it is renamed into place
    std::string render_format;     // bin, utf8 or png; without --to, utf8 onto a terminal and bin elsewhere
    std::string render_output;     // empty (or "-" on the command line): standard output
    int render_columns = 0;        // --columns: the width a text file without a SAUCE width wraps at; 0: 80
    // --render --at: the 80x25 screen of the playback at a moment instead of the page.
    bool render_screen = false;
    bool render_at_end = false;    // --at end: the playback's last screen
    std::uint64_t render_at_ms = 0;
    std::uint32_t baud = DEFAULT_BAUD;  // --baud: bits a second of the playback's line; 0: at once
    bool play = false;             // viewers: --play, the pack's (first) file played as it arrived
    std::string open;              // viewers: --open, the file (name or alias) in view at the start
    std::string info_file;
    bool json = false;             // --info and --list: as JSON
};

// The parsed arguments, or nothing with error set to one line naming the problem. Options and
// operands may come in any order; "--" ends the options. The parse keeps no state between calls.
std::optional<CommandLine> parse_command_line(int argc, const char* const* argv, std::string& error);

// Appended to a usage error's line.
extern const char* const USAGE_HINT;
extern const char* const USAGE_TEXT;
