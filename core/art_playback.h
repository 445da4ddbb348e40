// A file played back as a caller's terminal showed it arriving over a serial line: its bytes taken
// one after another onto the 80x25 screen. ANSI text goes through the interpreter's screen mode
// (a BBS caller's terminal: the cursor within the 25 rows, the screen scrolling up under text that
// goes on below them, scroll regions and the rest of the codes BBS software drew with);
// the SAUCE record, its comments and the 1Ah before them are not played. A file of another
// format, which stores its cells rather than sending them, is drawn by its loader and its cells
// come onto the screen in reading order as its bytes arrive, the screen showing the 25 rows that
// end at the row being drawn.
//
// Time is the caller's: it says how many bytes have arrived (bytes_in_time turns a moment at a
// rate into bytes), and the playback reads no further than that.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/ansi_interpreter.h"
#include "core/art.h"
#include "core/byte_source.h"
#include "core/cell_page.h"

// Bits a second of the line, by default; 0 plays as fast as possible.
inline constexpr std::uint32_t DEFAULT_BAUD = 28800;
// The fastest line a playback takes, in bits a second.
inline constexpr std::uint32_t MAX_BAUD = 10'000'000;
// A byte on the line in 8N1: a start bit, eight data bits and a stop bit.
inline constexpr std::uint32_t LINE_BITS_PER_BYTE = 10;
inline constexpr std::uint64_t ALL_BYTES = ~std::uint64_t{0};

// The bytes that have arrived `microseconds` after the first began, at `baud` bits a second
// (baud / 10 bytes a second); ALL_BYTES at baud 0.
std::uint64_t bytes_in_time(std::uint64_t microseconds, std::uint32_t baud);
// The first moment, in microseconds, at which `bytes` bytes have arrived at `baud` (above 0).
std::uint64_t time_for_bytes(std::uint64_t bytes, std::uint32_t baud);

class ArtPlayback {
public:
    // The playback of the art `source` holds, nothing of it played yet; `name` gives the
    // extension, the file's kind told as load_art tells it; `font` (--font) names the font in place of
    // the record's. The source must outlive the playback.
    ArtPlayback(ByteSource& source, std::string_view name, std::string_view font = {});
    ArtPlayback(const ArtPlayback&) = delete;
    ArtPlayback& operator=(const ArtPlayback&) = delete;

    // The bytes the playback takes in all; ALL_BYTES for a stream until its end is reached.
    std::uint64_t length() const { return length_; }
    // The bytes taken so far.
    std::uint64_t position() const { return position_; }
    bool finished() const { return position_ >= length_; }
    // Takes the bytes up to `position` (no further than the end); a playback never goes back.
    void play_to(std::uint64_t position);
    void play_to_end() { play_to(ALL_BYTES); }

    // The 80x25 screen as it stands.
    const CellPage& screen() const { return screen_; }
    // Where the screen's cells have colours of their own (colours past the sixteen, TundraDraw's
    // 24-bit cells): two a cell, foreground and background, as the screen's cells lie, and
    // ATTRIBUTE_COLOUR where the attribute's colour stands; empty where every cell's colours are
    // its attribute's. The attributes hold the nearest of 16 colours, for a 16-colour display.
    std::span<const Rgb24> screen_colours() const;
    // Where the cursor stands on it (from 1).
    int cursor_column() const { return cursor_column_; }
    int cursor_row() const { return cursor_row_; }
    // Whether the terminal shows its cursor: ANSI text until it hides it; never for stored cells.
    bool cursor_shown() const { return cursor_shown_; }
    // The art's kind, SAUCE record, palette, font and iCE colours, as the viewer shows the file.
    const Art& art() const { return art_; }
    // The read that failed, when one did: the playback ends where it got to.
    const std::optional<SourceError>& error() const { return art_.error; }

private:
    void play_text_to(std::uint64_t position);
    void show_cells_to(std::uint64_t position);

    ByteSource& source_;
    Art art_;
    bool text_ = true;  // ANSI text, played through the interpreter
    std::uint64_t length_ = 0;
    std::uint64_t position_ = 0;
    CellPage screen_{SCREEN_ROWS};
    std::vector<Rgb24> screen_colours_;  // stored cells' own colours, as screen_colours()
    std::unique_ptr<AnsiRenderer> renderer_;  // large (the parser's memo): kept off the stack
    int cursor_column_ = 1;
    int cursor_row_ = 1;
    bool cursor_shown_ = true;
};
