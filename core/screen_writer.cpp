/*
 * Draws terminal text and screen operations straight into a grid of character and attribute bytes,
 * and where a colour array is attached, keeps each cell's own two colours in step with it. All
 * state is in the ScreenWriter passed in, whose cells pointer begin_screen has to set before
 * anything else is called. Text goes in as runs cut at the wrap edge; a full row leads to a line
 * feed, which either moves the cursor or scrolls the region. Scrolling and line or character
 * editing come down to moving cells and then blanking those left behind, so cells and colours
 * change through the same few helpers.
 */
#include "core/screen_writer.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int TAB_WIDTH = 8;

// The own colours of `count` cells from `cell` on take the colours written with. (A cell's two
// colours lie where its two bytes do: the same offset into the colours.)
void colour_cells(ScreenWriter& s, const std::uint8_t* cell, int count) {
    // Blanking an empty range arrives here with a count of 0, and without a colour array there is
    // nothing to keep.
    if (s.colours == nullptr || count <= 0) {
        return;
    }
    // The byte offset serves unchanged as a colour index, since a cell has two bytes and two
    // colours: column 3 of row 1 is at byte 4 and has colours 4 and 5.
    Rgb24* colour = s.colours + (cell - s.cells);
    for (int i = 0; i < count; ++i, colour += 2) {
        colour[0] = s.ink;
        colour[1] = s.paper;
    }
}

// `count` cells from `from` moved to `to`, with their own colours.
void move_cells(ScreenWriter& s, std::uint8_t* to, const std::uint8_t* from, int count) {
    // Source and target overlap when cells shift within one row, so this has to be memmove. The
    // count must not be negative, as the cast would make it huge.
    std::memmove(to, from, static_cast<std::size_t>(count) * CELL_BYTES);
    if (s.colours != nullptr) {
        std::memmove(s.colours + (to - s.cells), s.colours + (from - s.cells), static_cast<std::size_t>(count) * 2 * sizeof(Rgb24));
    }
}

// Cells [from, to] of a row (columns from 1) blank in the attribute.
void blank_cells(ScreenWriter& s, int row, int from, int to) {
    // Blanks take the current ink and paper as well as the attribute. With from greater than to,
    // nothing is written.
    std::uint8_t* cell = screen_cell(s, from, row);
    colour_cells(s, cell, to - from + 1);
    for (int column = from; column <= to; ++column, cell += CELL_BYTES) {
        cell[0] = BLANK_CHARACTER;
        cell[1] = s.attribute;
    }
}

bool in_region(const ScreenWriter& s) { return s.row >= s.top && s.row <= s.bottom; }
bool in_margins(const ScreenWriter& s) { return s.column >= s.left && s.column <= s.right; }

// Rows [top, bottom] between columns [left, right] moved by `count` rows: up (count > 0) or down,
// the rows left behind blank.
void scroll_rect(ScreenWriter& s, int top, int bottom, int left, int right, int count) {
    const int height = bottom - top + 1;
    // A count beyond the height moves nothing and blanks the whole rectangle.
    const int shift = std::min(std::abs(count), height);
    if (shift == 0) {
        return;
    }
    const int width = right - left + 1;
    if (count > 0) {
        // Going from the top down reads each source row before it is overwritten. For rows 1 to 25
        // and a count of 3, rows 1 to 22 take rows 4 to 25, and rows 23 to 25 are blanked.
        for (int row = top; row + shift <= bottom; ++row) {
            move_cells(s, screen_cell(s, left, row), screen_cell(s, left, row + shift), width);
        }
        for (int row = bottom - shift + 1; row <= bottom; ++row) {
            blank_cells(s, row, left, right);
        }
    } else {
        // Moving down needs the opposite order, from the bottom up, or the first rows would be
        // copied over their own sources.
        for (int row = bottom; row - shift >= top; --row) {
            move_cells(s, screen_cell(s, left, row), screen_cell(s, left, row - shift), width);
        }
        for (int row = top; row < top + shift; ++row) {
            blank_cells(s, row, left, right);
        }
    }
}

// The region scrolled; rows that go off the screen's top across its whole width are counted.
void scroll_region(ScreenWriter& s, int count) {
    // With the top at 1 the region is `bottom` rows high, so no more than that many rows can leave
    // the screen, however large the count.
    if (count > 0 && s.top == 1 && s.left == 1 && s.right == SCREEN_COLUMNS) {
        s.rows_scrolled += static_cast<std::uint32_t>(std::min(count, static_cast<int>(s.bottom)));
    }
    scroll_rect(s, s.top, s.bottom, s.left, s.right, count);
}

void default_tab_stops(ScreenWriter& s) {
    s.tab_stops.reset();
    for (int column = 1 + TAB_WIDTH; column <= SCREEN_COLUMNS; column += TAB_WIDTH) {
        s.tab_stops.set(static_cast<std::size_t>(column));
    }
}

// The right edge text wraps at (and insert mode pushes cells to): the right margin when the cursor
// is inside the margins, else the screen's.
int wrap_edge(const ScreenWriter& s) { return in_margins(s) ? s.right : SCREEN_COLUMNS; }

}  // namespace

void begin_screen(ScreenWriter& s, CellPage& screen) {
    // This also drops any colour array and the scrolled row count, so a caller that wants colours
    // attaches them after this call.
    s = ScreenWriter{};
    s.cells = screen.row(1);
    reset_screen(s);
}

void reset_screen(ScreenWriter& s) {
    // The buffers and the scrolled row count outlive a reset; everything else, the saved cursor
    // and the ink and paper included, returns to its default.
    std::uint8_t* cells = s.cells;
    Rgb24* colours = s.colours;
    const std::uint32_t scrolled = s.rows_scrolled;
    s = ScreenWriter{};
    s.cells = cells;
    s.colours = colours;
    s.rows_scrolled = scrolled;
    default_tab_stops(s);
    blank_rows(s.cells, SCREEN_ROWS);
    // Ink and paper are back at ATTRIBUTE_COLOUR by now, so this clears every cell's own colours.
    colour_cells(s, s.cells, static_cast<int>(SCREEN_CELLS));
}

void put_screen_characters(ScreenWriter& s, const std::uint8_t* text, std::size_t count) {
    if (count == 0) {
        return;
    }
    s.last_character = text[count - 1];
    s.has_last_character = true;
    const std::uint8_t* const end = text + count;
    while (text < end) {
        // The edge is found again for each run because a wrap can bring the cursor inside the
        // margins. With margins 10 to 70, text starting at column 75 runs to 80, wraps to column
        // 1, and from there again has 80 as its edge.
        const int edge = wrap_edge(s);
        const int room = edge - s.column + 1;
        const int taken = static_cast<int>(std::min<std::ptrdiff_t>(room, end - text));
        std::uint8_t* cell = screen_cell(s, s.column, s.row);
        if (s.insert) {
            // The cells from the cursor to the edge move right by the run, those past it are lost.
            const int kept = room - taken;
            // This must come before the run is written, or the old cells would be lost. At column
            // 71 with edge 80 and a run of 3, the 7 cells at 71 to 77 move to 74 to 80.
            move_cells(s, cell + static_cast<std::size_t>(taken) * CELL_BYTES, cell, kept);
        }
        for (int i = 0; i < taken; ++i) {
            cell[2 * i] = text[i];
            cell[2 * i + 1] = s.attribute;
        }
        colour_cells(s, cell, taken);
        text += taken;
        // A run that ends exactly on the edge fails this test and wraps at once, so the cursor
        // never rests past the edge.
        if (s.column + taken <= edge) {
            s.column = static_cast<std::uint16_t>(s.column + taken);
        } else if (s.autowrap) {
            // When the right margin is column 80, text that began left of the left margin also
            // wraps to the left margin, as the two edges are then equal.
            s.column = static_cast<std::uint16_t>(edge == s.right ? s.left : 1);
            screen_line_feed(s);
        } else {
            // Without autowrap the last column takes every character that comes after it.
            s.column = static_cast<std::uint16_t>(edge);
            // Of the characters left over just the final one would stay visible, so it is written
            // directly. "ABCD" at column 79 leaves A in 79 and D in 80, with the cursor on 80.
            if (text < end) {
                cell = screen_cell(s, s.column, s.row);
                cell[0] = end[-1];
                cell[1] = s.attribute;
                colour_cells(s, cell, 1);
                text = end;
            }
        }
    }
}

void repeat_screen_character(ScreenWriter& s, int count) {
    if (!s.has_last_character) {
        return;
    }
    // More than a screen of them shows the same as a screen of them, from where the cursor is.
    const int bounded = std::min(count, static_cast<int>(SCREEN_CELLS) + SCREEN_COLUMNS);
    std::uint8_t run[SCREEN_COLUMNS];
    std::memset(run, s.last_character, sizeof run);
    // Drawing in pieces of up to a row goes through the normal path, so wrapping, insert mode and
    // scrolling apply. A count of 0 or less draws nothing.
    for (int left_over = bounded; left_over > 0; left_over -= SCREEN_COLUMNS) {
        put_screen_characters(s, run, static_cast<std::size_t>(std::min(left_over, SCREEN_COLUMNS)));
    }
}

void screen_line_feed(ScreenWriter& s) {
    // Only the region's bottom row scrolls. With a region of 5 to 20, a cursor on row 22 steps to
    // 23, and on row 25 it stays. The column is not looked at, so a cursor outside the left and
    // right margins scrolls the region too.
    if (s.row == s.bottom) {
        scroll_region(s, 1);
    } else if (s.row < SCREEN_ROWS) {
        ++s.row;
    }
}

void screen_reverse_line_feed(ScreenWriter& s) {
    // Above the region the cursor climbs as far as row 1 without scrolling.
    if (s.row == s.top) {
        scroll_region(s, -1);
    } else if (s.row > 1) {
        --s.row;
    }
}

void screen_carriage_return(ScreenWriter& s) { s.column = static_cast<std::uint16_t>(s.column >= s.left ? s.left : 1); }

void screen_backspace(ScreenWriter& s) {
    // The cursor stops at the left margin, but one already left of it can go on to column 1. No
    // cell is erased.
    if (s.column > 1 && s.column != s.left) {
        --s.column;
    }
}

void screen_tab(ScreenWriter& s, int count) {
    for (; count > 0 && s.column < SCREEN_COLUMNS; --count) {
        // Stepping before testing makes a cursor that stands on a stop go to the next one. Margins
        // play no part, and with no stop ahead the tab ends at column 80: from 73, the last
        // default stop, it goes to 80.
        do {
            ++s.column;
        } while (s.column < SCREEN_COLUMNS && !s.tab_stops.test(s.column));
    }
}

void screen_back_tab(ScreenWriter& s, int count) {
    for (; count > 0 && s.column > 1; --count) {
        do {
            --s.column;
        } while (s.column > 1 && !s.tab_stops.test(s.column));
    }
}

// The set has SCREEN_COLUMNS + 1 bits, so column 80 is a valid index and bit 0 goes unused.
void set_screen_tab_stop(ScreenWriter& s) { s.tab_stops.set(s.column); }

void clear_screen_tab_stops(ScreenWriter& s, bool all) {
    if (all) {
        s.tab_stops.reset();
    } else {
        s.tab_stops.reset(s.column);
    }
}

void screen_cursor_up(ScreenWriter& s, int count) {
    // A cursor below the region is held at its top row too: with a region of 5 to 10, going up 30
    // from row 20 ends at 5, while from row 3 it ends at 1. Just the far end is held, here and in
    // the three moves below, so counts are expected to be zero or more.
    const int stop = s.row >= s.top ? s.top : 1;
    s.row = static_cast<std::uint16_t>(std::max(stop, s.row - count));
}

void screen_cursor_down(ScreenWriter& s, int count) {
    const int stop = s.row <= s.bottom ? s.bottom : SCREEN_ROWS;
    s.row = static_cast<std::uint16_t>(std::min(stop, s.row + count));
}

void screen_cursor_forward(ScreenWriter& s, int count) {
    const int stop = s.column <= s.right ? s.right : SCREEN_COLUMNS;
    s.column = static_cast<std::uint16_t>(std::min(stop, s.column + count));
}

void screen_cursor_back(ScreenWriter& s, int count) {
    const int stop = s.column >= s.left ? s.left : 1;
    s.column = static_cast<std::uint16_t>(std::max(stop, s.column - count));
}

// Positions count from the screen's corner, and region and margins do not hold the cursor here.
void screen_cursor_to(ScreenWriter& s, int column, int row) {
    s.column = static_cast<std::uint16_t>(std::clamp(column, 1, SCREEN_COLUMNS));
    s.row = static_cast<std::uint16_t>(std::clamp(row, 1, SCREEN_ROWS));
}

// Region and margins are ignored, and the cursor's own cell is blanked in modes 0 and 1 alike.
// Erased rows do not add to rows_scrolled, and any other mode does nothing.
void erase_screen(ScreenWriter& s, int how) {
    switch (how) {
    case 0:
        blank_cells(s, s.row, s.column, SCREEN_COLUMNS);
        for (int row = s.row + 1; row <= SCREEN_ROWS; ++row) {
            blank_cells(s, row, 1, SCREEN_COLUMNS);
        }
        break;
    case 1:
        for (int row = 1; row < s.row; ++row) {
            blank_cells(s, row, 1, SCREEN_COLUMNS);
        }
        blank_cells(s, s.row, 1, s.column);
        break;
    case 2:
        for (int row = 1; row <= SCREEN_ROWS; ++row) {
            blank_cells(s, row, 1, SCREEN_COLUMNS);
        }
        s.column = 1;
        s.row = 1;
        break;
    default:
        break;
    }
}

void erase_screen_line(ScreenWriter& s, int how) {
    switch (how) {
    case 0:
        blank_cells(s, s.row, s.column, SCREEN_COLUMNS);
        break;
    case 1:
        blank_cells(s, s.row, 1, s.column);
        break;
    case 2:
        blank_cells(s, s.row, 1, SCREEN_COLUMNS);
        break;
    default:
        break;
    }
}

void erase_screen_characters(ScreenWriter& s, int count) {
    // The range stops at the screen's edge, not the right margin: 5 cells from column 78 blank 78
    // to 80. A count of 0 gives an empty range.
    blank_cells(s, s.row, s.column, std::min(SCREEN_COLUMNS, s.column + count - 1));
}

void insert_screen_characters(ScreenWriter& s, int count) {
    if (!in_margins(s)) {
        return;
    }
    const int room = s.right - s.column + 1;
    // Bounding the shift by the room keeps the moved count from going negative; at the bound,
    // everything from the cursor to the margin is blanked.
    const int shift = std::min(count, room);
    std::uint8_t* cell = screen_cell(s, s.column, s.row);
    move_cells(s, cell + static_cast<std::size_t>(shift) * CELL_BYTES, cell, room - shift);
    blank_cells(s, s.row, s.column, s.column + shift - 1);
}

void delete_screen_characters(ScreenWriter& s, int count) {
    if (!in_margins(s)) {
        return;
    }
    const int room = s.right - s.column + 1;
    const int shift = std::min(count, room);
    std::uint8_t* cell = screen_cell(s, s.column, s.row);
    move_cells(s, cell, cell + static_cast<std::size_t>(shift) * CELL_BYTES, room - shift);
    // The gap opens at the right margin: deleting 2 cells with that margin at 80 blanks 79 and 80.
    blank_cells(s, s.row, s.right - shift + 1, s.right);
}

void insert_screen_lines(ScreenWriter& s, int count) {
    if (!in_region(s) || !in_margins(s)) {
        return;
    }
    // Calling scroll_rect directly keeps edited lines out of rows_scrolled, even when the cursor
    // is on row 1; deletion below does the same.
    scroll_rect(s, s.row, s.bottom, s.left, s.right, -count);
}

void delete_screen_lines(ScreenWriter& s, int count) {
    if (!in_region(s) || !in_margins(s)) {
        return;
    }
    scroll_rect(s, s.row, s.bottom, s.left, s.right, count);
}

void scroll_screen_up(ScreenWriter& s, int count) { scroll_region(s, count); }

void scroll_screen_down(ScreenWriter& s, int count) { scroll_region(s, -count); }

void set_screen_region(ScreenWriter& s, int top, int bottom) {
    top = top == 0 ? 1 : top;
    bottom = std::min(bottom == 0 ? SCREEN_ROWS : bottom, SCREEN_ROWS);
    // A refused pair leaves both the old region and the cursor alone. The bottom is cut to the
    // screen first, so 3 to 99 becomes 3 to 25.
    if (top >= bottom) {
        return;
    }
    s.top = static_cast<std::uint16_t>(top);
    s.bottom = static_cast<std::uint16_t>(bottom);
    screen_cursor_to(s, 1, 1);
}

void set_screen_margins(ScreenWriter& s, int left, int right) {
    left = left == 0 ? 1 : left;
    right = std::min(right == 0 ? SCREEN_COLUMNS : right, SCREEN_COLUMNS);
    if (left >= right) {
        return;
    }
    s.left = static_cast<std::uint16_t>(left);
    s.right = static_cast<std::uint16_t>(right);
    screen_cursor_to(s, 1, 1);
}

// Enabling leaves the margins as they stand, and neither way moves the cursor.
void enable_screen_margins(ScreenWriter& s, bool on) {
    s.margins_enabled = on;
    if (!on) {
        s.left = 1;
        s.right = SCREEN_COLUMNS;
    }
}

// Ink and paper are not part of what is saved. Before the first save the place holds column 1, row
// 1 and the normal attribute, so a restore then homes the cursor.
void save_screen_cursor(ScreenWriter& s) { s.saved = {s.column, s.row, s.attribute}; }

void restore_screen_cursor(ScreenWriter& s) {
    s.column = s.saved.column;
    s.row = s.saved.row;
}

void restore_screen_cursor_and_attribute(ScreenWriter& s) {
    restore_screen_cursor(s);
    s.attribute = s.saved.attribute;
}
