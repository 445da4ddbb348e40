// Any bytes through the ANSI interpreter into a fresh page, drawn twice: as the art library loads
// a LIT file (block by block, as a file is read), and by the interpreter fed each block in pieces
// of 1 to 509 bytes cut anywhere, with the cursor checked after every piece and the rows after
// every block. State carries over every cut, so both must draw the same page, rows and colour.
// The page is short, so that inputs reach its bottom row often; its rows are only a number to
// the interpreter. The interpreter's screen mode has a target of its own, fuzz_ansi_screen: its
// scrolling costs far more an input than drawing a page does.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "core/ansi_interpreter.h"
#include "core/art.h"
#include "core/art_reader.h"
#include "core/cell_page.h"
#include "core/screen_cell.h"
#include "fuzz/fuzz_check.h"

namespace {

constexpr std::uint16_t LIMIT = 25;
// The lengths the second drawing cuts a block into, in turn.
constexpr std::size_t PIECES[] = {1, 5, 61, 2, 509, 3, 1021, 7};
constexpr std::uint8_t END_OF_FILE_MARK = 0x1A;

FUZZ_UNTRACED bool row_blank(const CellPage& page, int row) {
    const std::uint8_t* cells = page.row(row);
    for (std::size_t i = 0; i < ROW_BYTES; i += CELL_BYTES) {
        if (cells[i] != BLANK_CHARACTER || cells[i + 1] != NORMAL_ATTRIBUTE) {
            return false;
        }
    }
    return true;
}

FUZZ_UNTRACED void check_cursor(const AnsiRenderer& renderer) {
    const CursorWriter& w = renderer.writer;
    const AnsiParser& parser = renderer.parser;
    FUZZ_CHECK(w.column >= 1 && w.column <= SCREEN_COLUMNS);
    FUZZ_CHECK(w.row >= 1 && w.row <= LIMIT - 1);
    FUZZ_CHECK(w.row_cells == w.first_row + static_cast<std::size_t>(w.row - 1) * ROW_BYTES);
    FUZZ_CHECK(parser.parameter_number >= 1 && parser.parameter_number <= ANSI_MAX_PARAMETERS + 1);
    FUZZ_CHECK(parser.state == AnsiState::text || parser.state == AnsiState::escape ||
               parser.state == AnsiState::sequence);
}

FUZZ_UNTRACED void check_block_end(const AnsiRenderer& renderer, CursorRow rows_used_before) {
    check_cursor(renderer);
    const CursorWriter& w = renderer.writer;
    FUZZ_CHECK(w.rows_used >= 1 && w.rows_used <= LIMIT - 1);
    FUZZ_CHECK(w.rows_used == std::max(rows_used_before, w.row));
}

// A fresh drawing: the cursor home in 07h, and the page blank at its first and last row.
FUZZ_UNTRACED void begin(AnsiRenderer& r, CellPage& page) {
    begin_ansi_render(r, page);
    FUZZ_CHECK(r.writer.attribute == NORMAL_ATTRIBUTE);
    FUZZ_CHECK(r.writer.rows_used == 1 && r.writer.column == 1 && r.writer.row == 1);
    FUZZ_CHECK(row_blank(page, 1) && row_blank(page, LIMIT));
    check_cursor(r);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Art art = load_art(std::span(data, size), "ART.LIT", viewer_page(LIMIT));
    FUZZ_CHECK(!art.error && art.format == ArtFormat::ansi);
    FUZZ_CHECK(row_blank(art.page, LIMIT));

    // In pieces: a 1Ah ends its block, the bytes after it are never seen.
    CellPage page(LIMIT);
    AnsiRenderer r;
    begin(r, page);
    std::size_t piece = 0;
    for (std::size_t offset = 0; offset < size; offset += ART_BLOCK_BYTES) {
        const std::size_t count = std::min<std::size_t>(ART_BLOCK_BYTES, size - offset);
        const std::uint8_t* bytes = data + offset;
        const std::uint8_t* mark = static_cast<const std::uint8_t*>(std::memchr(bytes, END_OF_FILE_MARK, count));
        const std::size_t taken = mark != nullptr ? static_cast<std::size_t>(mark - bytes) : count;
        const CursorRow before = r.writer.rows_used;
        for (std::size_t i = 0; i < taken; piece = (piece + 1) % std::size(PIECES)) {
            const std::size_t length = std::min(PIECES[piece], taken - i);
            interpret_ansi_block(r, bytes + i, length);
            check_cursor(r);
            i += length;
        }
        finish_ansi_block(r);
        check_block_end(r, before);
    }
    FUZZ_CHECK(std::ranges::equal(page.bytes(), art.page.bytes()));
    FUZZ_CHECK(art.height == static_cast<int>(r.writer.rows_used));
    FUZZ_CHECK(art.attribute == r.writer.attribute);
    FUZZ_CHECK(art.rows_below == drawn_rows_below(r.writer) && art.rows_below <= r.writer.rows_held);
    FUZZ_CHECK(art.drawn_height == last_drawn_row(r.writer) && art.drawn_height <= LIMIT - 1);
    return 0;
}
