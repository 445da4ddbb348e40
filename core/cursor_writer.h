// Writing text into a page at a cursor, as a terminal of the page's rows would: the formats that
// are text with codes (ANSI, PCBoard, Avatar) draw through it. Text past the page's last column
// (80 in the viewer's page) goes on at column 1 of the next row; a growing page grows as the
// cursor reaches its rows. Two ways to place the cursor:
//   page:   rows 1..limit-1, so the page's last row stays blank; what would go below the last
//           usable row is drawn over it and counted.
//   screen: rows 1..limit, as a terminal's screen; a line down from the last row scrolls the
//           screen up one row and counts it.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/cell_page.h"
#include "core/screen_cell.h"

enum class CursorMode : std::uint8_t { page, screen };

// A row of the cursor, from 1: a page at the art's own size has more than 65535.
using CursorRow = std::uint32_t;

struct CursorWriter {
    CellPage* page = nullptr;
    std::uint8_t* first_row = nullptr;  // the page's row 1; the rows follow it, row_bytes each
    std::uint8_t* row_cells = nullptr;  // the first cell of the cursor's row
    std::size_t row_bytes = ROW_BYTES;
    std::uint16_t columns = SCREEN_COLUMNS;  // the page's; text wraps past the last
    CursorRow held_rows = PAGE_ROWS;  // the page's rows held in memory
    CursorRow limit = PAGE_ROWS;      // the page's rows
    CursorRow last_row = PAGE_ROWS - 1;  // the lowest row the cursor reaches
    CursorMode mode = CursorMode::page;
    std::uint16_t column = 1;
    CursorRow row = 1;
    std::uint16_t saved_column = 1;
    CursorRow saved_row = 1;
    // The rows the drawing has reached, by the rule of the format that draws (see each).
    CursorRow rows_used = 1;
    // Line feeds and wraps from the last row: in page mode how many rows the text goes on for
    // below the page, in screen mode how many rows scrolled off its top.
    std::uint32_t rows_held = 0;
    // Page mode: the lowest row a character has been written to since the page was last cleared,
    // counting a row the last usable row holds back as the row below it (0: none yet); and the
    // cursor's row so counted. Past the last usable row, the text went on below the page for that
    // many rows less it.
    std::uint32_t drawn_extent = 0;
    std::uint32_t row_extent = 1;
    std::uint8_t attribute = NORMAL_ATTRIBUTE;
};

// Blanks the page and puts the cursor at column 1 of row 1 in `attribute`, in page mode.
void begin_cursor(CursorWriter& w, CellPage& page, std::uint8_t attribute = NORMAL_ATTRIBUTE);
// The same in screen mode: every row of `screen` is the cursor's.
void begin_screen_cursor(CursorWriter& w, CellPage& screen, std::uint8_t attribute = NORMAL_ATTRIBUTE);

inline CursorRow last_cursor_row(const CursorWriter& w) { return w.last_row; }

// Screen mode: rows 2..limit one row up, the last row blank (20h in 07h); the cursor stays.
void scroll_cursor_screen(CursorWriter& w);

// A growing page made to hold rows 1..row.
void reach_cursor_row(CursorWriter& w, CursorRow row);

inline void cursor_to_row(CursorWriter& w, CursorRow row) {
    if (row > w.held_rows) [[unlikely]] {
        reach_cursor_row(w, row);
    }
    w.row_extent = row + (row == w.last_row ? w.rows_held : 0U);
    w.row = row;
    w.row_cells = w.first_row + static_cast<std::size_t>(row - 1) * w.row_bytes;
}

inline std::uint8_t* cursor_cell(const CursorWriter& w) { return w.row_cells + (w.column - 1) * CELL_BYTES; }

// To (column, row), held to the page.
inline void move_cursor(CursorWriter& w, int column, int row) {
    w.column = static_cast<std::uint16_t>(std::clamp(column, 1, static_cast<int>(w.columns)));
    cursor_to_row(w, static_cast<CursorRow>(std::clamp<long long>(row, 1, last_cursor_row(w))));
}

// Down one row, the column kept; on the last usable row the line is held back (page mode) or the
// screen scrolls (screen mode).
inline void cursor_line_down(CursorWriter& w) {
    if (w.row < last_cursor_row(w)) {
        cursor_to_row(w, w.row + 1);
    } else {
        ++w.rows_held;
        ++w.row_extent;
        if (w.mode == CursorMode::screen) {
            scroll_cursor_screen(w);
        }
    }
}

// A character is written in the cursor's row.
inline void note_drawn_row(CursorWriter& w) { w.drawn_extent = std::max(w.drawn_extent, w.row_extent); }

// The last row a character was written to, on the page (1 when none was).
inline int last_drawn_row(const CursorWriter& w) {
    return static_cast<int>(std::clamp<std::uint32_t>(w.drawn_extent, 1, w.last_row));
}
// The rows the text went on for below the page, each with a character written in it.
inline std::uint32_t drawn_rows_below(const CursorWriter& w) {
    return w.drawn_extent > w.last_row ? w.drawn_extent - w.last_row : 0;
}

// Past the last column: column 1 of the next row.
inline void wrap_cursor(CursorWriter& w) {
    w.column = 1;
    cursor_line_down(w);
}

// The character at the cursor in the cursor's attribute, and the cursor one column on.
inline void put_cursor_character(CursorWriter& w, std::uint8_t character) {
    std::uint8_t* cell = cursor_cell(w);
    cell[0] = character;
    cell[1] = w.attribute;
    note_drawn_row(w);
    if (++w.column > w.columns) {
        wrap_cursor(w);
    }
}

// Cells from the cursor to the last column become spaces in the cursor's attribute, written there.
void clear_to_row_end(CursorWriter& w);
// Every row of the page (or screen) blank (20h in 07h), the cursor at column 1 of row 1, and no
// row written to.
void clear_cursor_page(CursorWriter& w);

namespace cursor_detail {

// Cells from `cell` on get the count (>= 1) characters of text, each with the attribute. Only
// those cells are written: a short run is stored as two stores of a fixed width that overlap
// where the run is shorter than both together.
inline void store_cells(std::uint8_t* cell, const std::uint8_t* text, std::size_t count, std::uint8_t attribute) {
#if defined(__SSE2__)
    const __m128i attributes = _mm_set1_epi8(static_cast<char>(attribute));
    const auto load16 = [](const std::uint8_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
    const auto load8 = [](const std::uint8_t* at) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at)); };
    const auto store16 = [](std::uint8_t* at, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(at), v); };
    if (count >= 16) {
        const auto sixteen = [&](std::size_t i) {
            const __m128i characters = load16(text + i);
            store16(cell + 2 * i, _mm_unpacklo_epi8(characters, attributes));
            store16(cell + 2 * i + 16, _mm_unpackhi_epi8(characters, attributes));
        };
        std::size_t i = 0;
        for (; i + 16 <= count; i += 16) {
            sixteen(i);
        }
        if (i < count) {
            sixteen(count - 16);
        }
        return;
    }
    if (count >= 8) {
        store16(cell, _mm_unpacklo_epi8(load8(text), attributes));
        store16(cell + 2 * (count - 8), _mm_unpacklo_epi8(load8(text + count - 8), attributes));
        return;
    }
    if (count >= 4) {
        // The first four cells and the last four, as two stores of eight bytes that overlap
        // where the run is shorter than eight.
        const auto four = [&](std::size_t i) {
            std::uint32_t characters;
            std::memcpy(&characters, text + i, sizeof characters);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(cell + 2 * i),
                             _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(characters)), attributes));
        };
        four(0);
        four(count - 4);
        return;
    }
    // One to three cells: the first, the middle one and the last, some of them the same.
    const auto one = [&](std::size_t i) {
        const auto word = static_cast<std::uint16_t>(text[i] | attribute << 8);
        std::memcpy(cell + 2 * i, &word, sizeof word);
    };
    one(0);
    one(count / 2);
    one(count - 1);
#else
    if (count >= 8) {
        for (std::size_t i = 0; i < count; ++i) {
            const auto word = static_cast<std::uint16_t>(text[i] | attribute << 8);
            std::memcpy(cell + 2 * i, &word, sizeof word);
        }
        return;
    }
    // One to seven cells, without a branch on the count: the first four and the last four, each
    // held inside the run, cover every cell of it, some twice.
    const auto one = [&](std::size_t i) {
        const auto word = static_cast<std::uint16_t>(text[i] | attribute << 8);
        std::memcpy(cell + 2 * i, &word, sizeof word);
    };
    const std::size_t last = count - 1;
    const std::size_t last_four = count >= 4 ? count - 4 : 0;
    for (std::size_t k = 0; k < 4; ++k) {
        one(std::min(k, last));
        one(last_four + k > last ? last : last_four + k);
    }
#endif
}

#if defined(__SSE2__)
// The first count (0..15) of sixteen characters into the cells from `cell` on, in the attributes
// (sixteen copies of one); the sixteen cells from `cell` lie in the page, and those past count
// are written back as they were.
inline void store_leading_cells(std::uint8_t* cell, __m128i characters, __m128i attributes, unsigned count) {
    const __m128i wanted = _mm_set1_epi8(static_cast<char>(count));
    // Each byte's cell number, for the first eight cells and the last eight.
    const __m128i first = _mm_setr_epi8(0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7);
    const __m128i second = _mm_add_epi8(first, _mm_set1_epi8(8));
    const auto put = [&](std::uint8_t* at, __m128i cells, __m128i numbers) {
        const __m128i written = _mm_cmpgt_epi8(wanted, numbers);
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm_or_si128(_mm_and_si128(written, cells), _mm_andnot_si128(written, before)));
    };
    put(cell, _mm_unpacklo_epi8(characters, attributes), first);
    put(cell + 16, _mm_unpackhi_epi8(characters, attributes), second);
}
#endif

}  // namespace cursor_detail

// A run of text (length >= 1, every byte drawn as its glyph) from the cursor on, as much of it at
// a time as the row has room for. The column is counted in a local: the cell stores may alias the
// writer, and a count kept there would be reloaded after each of them.
inline void put_cursor_run(CursorWriter& w, const std::uint8_t* p, std::size_t length) {
    const std::uint8_t attribute = w.attribute;
    const std::uint8_t* const run_end = p + length;
    const unsigned columns = w.columns;
    unsigned column = w.column;
    while (p < run_end) {
        const auto count = std::min<std::size_t>(columns + 1 - column, static_cast<std::size_t>(run_end - p));
        note_drawn_row(w);  // before the stores, which may alias the writer
        cursor_detail::store_cells(w.row_cells + (column - 1) * CELL_BYTES, p, count, attribute);
        p += count;
        column += static_cast<unsigned>(count);
        if (column > columns) {
            wrap_cursor(w);
            column = 1;
        }
    }
    w.column = static_cast<std::uint16_t>(column);
}

// Text as a BBS terminal shows it, for the formats that send it so (PCBoard, Avatar): NUL
// nothing, line feed to column 1 of the next row, carriage return to column 1, tab to the next
// multiple of 8 columns plus 1, backspace one column left; every other byte drawn as its glyph.
// rows_used follows every row a character is drawn on or a line feed reaches.
void put_bbs_byte(CursorWriter& w, std::uint8_t byte);
void put_bbs_character(CursorWriter& w, std::uint8_t character);
// Down one row, as cursor_line_down; the column stays.
void bbs_line_feed(CursorWriter& w);
// Cells from the cursor to the last column become spaces in the cursor's attribute, drawn on that row.
void clear_bbs_row_end(CursorWriter& w);
// The whole page blank, the cursor home and rows_used back to 1.
void clear_bbs_page(CursorWriter& w);
