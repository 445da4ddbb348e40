// The 80x25 screen of a BBS caller's terminal: text at a cursor and the operations of the codes the
// terminals took (scroll region, left and right margins, inserted and deleted lines and characters,
// insert mode, autowrap, tab stops, saved cursors, the cursor shown or hidden). The rules are the
// ANSI-BBS terminals': text at the right margin wraps at once (the cursor never waits past it),
// blanks take the current attribute, and clearing the screen homes the cursor.
#pragma once
#include <bitset>
#include <cstdint>

#include "core/cell_page.h"
#include "core/screen_cell.h"
#include "core/text_colours.h"

struct ScreenCursor {
    std::uint16_t column = 1;
    std::uint16_t row = 1;
    std::uint8_t attribute = NORMAL_ATTRIBUTE;
};

struct ScreenWriter {
    std::uint8_t* cells = nullptr;  // SCREEN_ROWS rows of ROW_BYTES
    std::uint16_t column = 1;       // 1..80
    std::uint16_t row = 1;          // 1..25
    std::uint8_t attribute = NORMAL_ATTRIBUTE;
    // The scroll region's rows and the left and right margins, from 1, each pair in order.
    std::uint16_t top = 1;
    std::uint16_t bottom = SCREEN_ROWS;
    std::uint16_t left = 1;
    std::uint16_t right = SCREEN_COLUMNS;
    bool autowrap = true;
    bool insert = false;
    bool cursor_shown = true;
    bool margins_enabled = false;  // ESC [ ? 69 h: ESC [ L ; R s sets the margins
    std::bitset<SCREEN_COLUMNS + 1> tab_stops;  // by column; stops at 9, 17, ... 73 to begin with
    // The cursor saved by ESC [ s or ESC 7 (one place for both): ESC [ u restores its column and
    // row, ESC 8 its attribute too.
    ScreenCursor saved;
    // The last character drawn, for ESC [ n b; none before the first.
    std::uint8_t last_character = 0;
    bool has_last_character = false;
    // Rows that scrolled off the screen's top.
    std::uint32_t rows_scrolled = 0;
    // Where a file sets colours past the sixteen: each cell's own foreground and background (two
    // a cell, lying as the cells do; ATTRIBUTE_COLOUR where the attribute's colour stands), kept
    // with the cells as they are written, blanked and moved, and the colours written with.
    Rgb24* colours = nullptr;
    Rgb24 ink = ATTRIBUTE_COLOUR;
    Rgb24 paper = ATTRIBUTE_COLOUR;
};

// Blanks the screen (SCREEN_ROWS rows of `screen`) in 07h and puts every setting as a terminal
// starts: cursor home and shown, the whole screen the region, autowrap on.
void begin_screen(ScreenWriter& s, CellPage& screen);
// ESC c: the same over the screen the writer has.
void reset_screen(ScreenWriter& s);

inline std::uint8_t* screen_cell(const ScreenWriter& s, int column, int row) {
    return s.cells + cell_offset(column, row);
}

// Characters at the cursor, as text arrives: each in the attribute, inserted where insert mode is on.
void put_screen_characters(ScreenWriter& s, const std::uint8_t* text, std::size_t count);
// ESC [ n b: the last character drawn, n times more.
void repeat_screen_character(ScreenWriter& s, int count);

// Line feed (and ESC D): down a row, the region scrolling up under its bottom row.
void screen_line_feed(ScreenWriter& s);
// ESC M: up a row, the region scrolling down over its top row.
void screen_reverse_line_feed(ScreenWriter& s);
// Carriage return: to the left margin (column 1 when left of it).
void screen_carriage_return(ScreenWriter& s);
void screen_backspace(ScreenWriter& s);
// Tab stops: `count` forward (a tab) or back; the stop at the cursor set or cleared, or all cleared.
void screen_tab(ScreenWriter& s, int count);
void screen_back_tab(ScreenWriter& s, int count);
void set_screen_tab_stop(ScreenWriter& s);
void clear_screen_tab_stops(ScreenWriter& s, bool all);

// Cursor movement: up, down, forward, back by `count`, held at the region's (margins') edge when
// the cursor is inside it, else at the screen's.
void screen_cursor_up(ScreenWriter& s, int count);
void screen_cursor_down(ScreenWriter& s, int count);
void screen_cursor_forward(ScreenWriter& s, int count);
void screen_cursor_back(ScreenWriter& s, int count);
// To (column, row) from 1, held to the screen.
void screen_cursor_to(ScreenWriter& s, int column, int row);

// ESC [ n J and ESC [ n K: 0 from the cursor on, 1 up to it, 2 all (ESC [ 2 J homes the cursor).
void erase_screen(ScreenWriter& s, int how);
void erase_screen_line(ScreenWriter& s, int how);
// ESC [ n X: `count` cells from the cursor on blank; the cursor stays.
void erase_screen_characters(ScreenWriter& s, int count);
// ESC [ n @ and ESC [ n P: blanks inserted at the cursor, or cells deleted there, the rest of the
// row up to the right margin moving.
void insert_screen_characters(ScreenWriter& s, int count);
void delete_screen_characters(ScreenWriter& s, int count);
// ESC [ n L and ESC [ n M: lines inserted at the cursor's row or deleted there, the rest of the
// region moving; nothing where the cursor is outside it. The cursor stays.
void insert_screen_lines(ScreenWriter& s, int count);
void delete_screen_lines(ScreenWriter& s, int count);
// ESC [ n S and ESC [ n T: the region scrolled up or down.
void scroll_screen_up(ScreenWriter& s, int count);
void scroll_screen_down(ScreenWriter& s, int count);

// ESC [ T ; B r: the scroll region (0 for the screen's edge); the cursor home. Ignored unless
// top < bottom.
void set_screen_region(ScreenWriter& s, int top, int bottom);
// ESC [ L ; R s while margins are enabled: the left and right margins; the cursor home.
void set_screen_margins(ScreenWriter& s, int left, int right);
// ESC [ ? 69 h and l: margins enabled; disabling them gives the whole width back.
void enable_screen_margins(ScreenWriter& s, bool on);

// ESC [ s and ESC 7: the cursor's place and attribute saved; ESC [ u: the place restored, ESC 8:
// the place and the attribute.
void save_screen_cursor(ScreenWriter& s);
void restore_screen_cursor(ScreenWriter& s);
void restore_screen_cursor_and_attribute(ScreenWriter& s);
