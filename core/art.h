// The art library's one header: a file's bytes (or a ByteSource over them) in, an Art out. The
// file's kind is told by its signature, then its SAUCE data and file type, then its extension (a
// LIT file is always ANSI text, and nothing of it is read before it is drawn); each kind has its
// loader, which draws the file into a page: the viewer's (80 columns, up to 1500 rows) or one at
// the art's own size (ArtSize::own) for a picture of all of it.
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
#include "core/code_pages.h"
#include "core/palette.h"
#include "core/sauce_fonts.h"
#include "core/sauce_record.h"
#include "core/screen_cell.h"

// What a loading found that the page cannot show.
enum class ArtNoteKind {
    wider_than_page,   // value: the art's width in columns; the page holds its left `of`
    taller_than_page,  // value: the rows the art has; the page holds its first `of`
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
    // ends_early, no_cells: the rows the header gives; wider_than_page, taller_than_page: the
    // columns or rows the page holds.
    std::uint64_t of = 0;
    friend bool operator==(const ArtNote&, const ArtNote&) = default;
};

// The page a file is drawn into.
//   viewer: the viewer's page, 80 columns of `rows` rows (the last kept blank): text wraps at
//           column 80, a grid keeps its left 80 columns, and what goes on below is noted.
//   own:    a page at the art's own size for a picture of all of it: a grid format's width,
//           a text file's record's width (else `text_columns`, else 80), to wrap at as its editor
//           did; its rows as many as the art has, up to the bounds below, past which it is noted.
//           A LIT file is drawn in the viewer's page whichever is asked.
enum class PageFit : std::uint8_t { viewer, own };
struct ArtSize {
    PageFit fit = PageFit::viewer;
    int rows = PAGE_ROWS;
    int text_columns = 0;  // own: the width of a text file whose record gives none (0: 80)
};
// The bounds of a page at the art's own size: its width, its rows, and its cells (a wide art gets
// fewer rows), so that a page of cells stays under 32 MB.
inline constexpr int OWN_PAGE_MAX_COLUMNS = 4096;
inline constexpr int OWN_PAGE_MAX_ROWS = 100000;
inline constexpr std::uint64_t OWN_PAGE_MAX_CELLS = std::uint64_t{OWN_PAGE_MAX_ROWS} * 160;
// The viewer's page of `rows` rows, and a page at the art's own size.
constexpr ArtSize viewer_page(int rows = PAGE_ROWS) { return {PageFit::viewer, rows, 0}; }
constexpr ArtSize own_size(int text_columns = 0) { return {PageFit::own, OWN_PAGE_MAX_ROWS, text_columns}; }

struct Art {
    // Art drawn into the viewer's page of page_rows rows.
    explicit Art(int page_rows = PAGE_ROWS) : page(page_rows), size(viewer_page(page_rows)) {}
    // Art drawn at `size`: a page at the art's own size is made by its loader (start_art_page).
    explicit Art(const ArtSize& drawn_size)
        : page(drawn_size.fit == PageFit::viewer ? CellPage(drawn_size.rows) : CellPage::growing(1, PAGE_MIN_ROWS)),
          size(drawn_size) {}
    // Art drawn into the given page of 80 columns (one over the caller's cells, say).
    explicit Art(CellPage page_to_draw) : page(std::move(page_to_draw)), size(viewer_page(page.rows())) {}

    ArtFormat format = ArtFormat::ansi;
    // The colour codes its text was read with.
    AnsiCodes codes = AnsiCodes::extended;
    // The page the art is drawn into, its rows 1..height used (and held); the page's last row
    // stays blank. page.columns() wide: 80 in the viewer's page, else the art's width.
    CellPage page;
    ArtSize size;
    // The art's own width in columns: a grid format's, or the width a text file's record gives
    // where that is more than the 80 it wraps at in the viewer's page.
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
    // The file's own glyphs, when it brings them, else those of the font its record names (none:
    // the VGA's ROM font); which font that is, and the character set its bytes are in.
    ArtFont font;
    FontChoice font_choice;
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

// Loads the art a source holds; `name` gives the extension. The page is as `size` says: the
// viewer's page (its rows held to PAGE_MIN_ROWS..PAGE_ROWS) unless it asks for the art's own.
// `font` (--font) names the font in place of the record's.
Art load_art(ByteSource& source, std::string_view name, const ArtSize& size = viewer_page(), std::string_view font = {});
Art load_art(std::span<const std::uint8_t> bytes, std::string_view name, const ArtSize& size = viewer_page(),
             std::string_view font = {});

// Attribute bit 7 in every render of the art (PNG, UTF-8, the page's picture, a playback's
// screen): a bright background where the art asks for iCE colours (its format's flag, else its
// SAUCE record's) and in a LIT file's page, which is drawn as the viewer shows it; else
// blinking, shown in its visible phase: the character on the background of bits 4-6
// (attribute_background). The viewer shows bright backgrounds, as the program sets the VGA.
bool renders_bright_backgrounds(const Art& art);

// How a file looks wherever it is shown, decided once from its Art; each output applies it: the
// viewer and the playback load it into the machine (the viewer fading to the palette and keeping
// its bright backgrounds, as the program sets the VGA), every picture and text render draws with
// it. The pointers are into the Art, which must outlive the look.
struct ArtLook {
    const ArtPalette* palette = nullptr;  // the DAC entries the file sets, over the power-on colours
    const ArtFont* font = nullptr;        // its glyphs; height 0: the VGA's ROM font
    int code_page = CODE_PAGE_437;        // the character set its bytes are read in
    bool bright_backgrounds = false;      // attribute bit 7 (renders_bright_backgrounds)
    int letter_dots = 8;                  // pixels a column as its record asks: 8, or 9 (the 9-dot mode)
    bool crt_aspect = false;              // the record's legacy aspect ratio: a CRT's 4:3
    int screen_lines = VGA_SCREEN_LINES;  // of the text mode its font was made for
};
ArtLook art_look(const Art& art);

// For a loader: the art's page made ready, blank, for art `columns` wide. The viewer's page is
// cleared as it is; at the art's own size, a growing page as wide as the art (up to
// OWN_PAGE_MAX_COLUMNS) of as many rows as the cell bound leaves it.
CellPage& start_art_page(Art& art, int columns);
// The width a text file (drawn at a cursor) wraps at in the art's page: 80 in the viewer's page,
// else its record's width, else the asked text_columns, else 80.
int text_page_columns(const Art& art);

// What telling a file's kind read: its format, and for a file not read as ANSI text its whole
// record and so where its content ends. A LIT file and a stream are ANSI text at once, with
// nothing read; any other file has its last 128 bytes and its first bytes read.
struct ArtKind {
    ArtFormat format = ArtFormat::ansi;
    AnsiCodes codes = AnsiCodes::extended;  // a LIT file's are the viewer's own
    std::string font;  // the font asked for in place of the record's (--font); empty for none
    SauceRecord sauce;
    std::uint64_t content_end = ~std::uint64_t{0};  // for a stream, its end
    std::optional<SourceError> error;
};
ArtKind read_art_kind(ByteSource& source, std::string_view name);
// load_art in two steps, for a caller that acts between them (on a failure, or on the kind): the
// second draws into the page `art` was made with and fills the rest of it.
void load_art_of_kind(ByteSource& source, const ArtKind& kind, Art& art);

// The font the art is drawn in, decided once for every output: `font` (--font) when given, else
// the file's own glyphs when it brings them, else the font its SAUCE record names
// (core/sauce_fonts); sets art.font and art.font_choice.
void choose_art_font(Art& art, std::string_view font);
