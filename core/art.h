// The art library's one header: a file's bytes (or a ByteSource over them) in, an Art out. The
// file's kind is told by its signature, then its SAUCE data and file type, then its extension (a
// LIT file is always ANSI text, and nothing of it is read before it is drawn); each kind has its
// loader, which draws the file into a page of 80 columns as the viewer shows it.
//
// Nothing here keeps state between calls: any number of files can be loaded at once, in as many
// threads.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "core/art_format.h"
#include "core/byte_source.h"
#include "core/cell_page.h"
#include "core/palette.h"
#include "core/sauce_record.h"
#include "core/screen_cell.h"

// What a loading found that the page cannot show.
enum class ArtNoteKind {
    wider_than_page,   // value: the art's width in columns; the page holds its left 80
    taller_than_page,  // value: the rows the art has; the page holds its rows less its last
    colours_merged,    // value: the colours a 24-bit art shows; its attributes show them in 16
    // A grid file whose content ends before the rows its header gives: value: the whole rows it
    // holds; of: the rows its header gives.
    ends_early,
    // A grid file that holds no cell at all, which there is nothing to show of; of: the rows its
    // header gives, 0 where it gives none.
    no_cells,
};
struct ArtNote {
    ArtNoteKind kind;
    std::uint64_t value = 0;
    std::uint64_t of = 0;
    friend bool operator==(const ArtNote&, const ArtNote&) = default;
};

struct Art {
    explicit Art(int page_rows = PAGE_ROWS) : page(page_rows) {}
    // Art drawn into the given page (one over the caller's cells, say).
    explicit Art(CellPage page_to_draw) : page(std::move(page_to_draw)) {}

    ArtFormat format = ArtFormat::ansi;
    // The colour codes its text was read with.
    AnsiCodes codes = AnsiCodes::extended;
    // The page the art is drawn into, its rows 1..height used; the page's last row stays blank.
    CellPage page;
    // The art's own width in columns: a grid format's, or the width a text file's record gives
    // where that is more than the 80 it wraps at.
    int width = SCREEN_COLUMNS;
    int height = 1;              // the rows to scroll over
    // Rows 1..drawn_height hold every row a character was written to (the last of them, not the
    // rows a line break or a code reached below it): what a render shows. At most height.
    int drawn_height = 1;
    // Lines the text went on for below the page's last usable row, drawn over it.
    std::uint32_t rows_below = 0;
    ArtPalette palette;  // the DAC entries the file sets
    // A file of 24-bit colours (TundraDraw, and ANSI text that sets colours past the sixteen):
    // each cell's foreground, then its background, as 0xRRGGBB, for the 80 cells of each row
    // 1..height, one row after another; empty for every other file. The page's attributes show
    // these colours as the nearest of at most 16 of them, which `palette` sets (core/art_colours).
    std::vector<std::uint32_t> cell_colours;
    ArtFont font;        // the file's own glyphs, when it brings them
    // Bright backgrounds in place of blinking: as the file's format says (an XBin's non-blink
    // flag), else as its SAUCE record's flags ask.
    bool ice_colours = false;
    SauceRecord sauce;
    // The attribute the text was left in, for the formats drawn at a cursor.
    std::uint8_t attribute = NORMAL_ATTRIBUTE;
    std::vector<ArtNote> notes;
    // The read that failed, when one did: the page holds what was drawn before it.
    std::optional<SourceError> error;
};

// Loads the art a source holds; `name` gives the extension. The page has page_rows rows (held to
// PAGE_MIN_ROWS..PAGE_ROWS).
Art load_art(ByteSource& source, std::string_view name, int page_rows = PAGE_ROWS);
Art load_art(std::span<const std::uint8_t> bytes, std::string_view name, int page_rows = PAGE_ROWS);

// What telling a file's kind read: its format, and for a file not read as ANSI text its whole
// record and so where its content ends. A LIT file and a stream are ANSI text at once, with
// nothing read; any other file has its last 128 bytes and its first bytes read.
struct ArtKind {
    ArtFormat format = ArtFormat::ansi;
    AnsiCodes codes = AnsiCodes::extended;  // a LIT file's are the viewer's own
    SauceRecord sauce;
    std::uint64_t content_end = ~std::uint64_t{0};  // for a stream, its end
    std::optional<SourceError> error;
};
ArtKind read_art_kind(ByteSource& source, std::string_view name);
// load_art in two steps, for a caller that acts between them (on a failure, or on the kind): the
// second draws into the page `art` was made with and fills the rest of it.
void load_art_of_kind(ByteSource& source, const ArtKind& kind, Art& art);
