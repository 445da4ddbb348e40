/*
 * Turns a text-mode display frame into the escape sequences and UTF-8 text that bring a terminal
 * from what it shows to that frame. encode works in a fixed order: resolve fills next_ with the
 * wanted cells, a scroll may shift matching rows, write_changed_cells sends what still differs
 * from shown_, and the cursor is placed last. shown_, the pen and the cursor position mirror the
 * terminal, so code that emits bytes must update them too, or later frames are compared with a
 * false picture. Byte costs decide between the ways to move or to blank cells.
 */
#include "frontends/terminal/terminal_encoder.h"

#include <algorithm>
#include <charconv>

#include "frontends/common/cp437.h"
#include "machine/console.h"
#include "core/pc_colours.h"

namespace {

// A blank cell's foreground, which nothing shows.
constexpr TerminalColour ANY_COLOUR = 0xFFFFFFFFu;
// A colour that matches no cell: the pen or a cell whose state on the terminal is not known.
constexpr TerminalColour NO_COLOUR = 0xFFFFFFFEu;

// The six levels of each component in the xterm colour cube.
constexpr std::array<int, 6> CUBE_LEVELS = {0, 95, 135, 175, 215, 255};
// The cube's 6 * 6 * 6 = 216 colours take the indices 16 to 231, so the grey ramp begins at 232
// and its 24 steps end at 255.
constexpr int CUBE_FIRST = 16;
constexpr int GREY_FIRST = 232;
constexpr int GREY_STEPS = 24;

// What the scroll sequences cost, counted in rewritten cells.
constexpr int SCROLL_OVERHEAD_CELLS = 8;

// Synchronized update (DEC private mode 2026): the terminal holds what it shows from the first
// to the second; terminals that do not know the mode ignore both.
constexpr std::string_view BEGIN_UPDATE = "\x1b[?2026h";
constexpr std::string_view END_UPDATE = "\x1b[?2026l";

// write_notice puts the two sizes between these pieces: "... at least 80x24; this one is 60x20.
// Make it larger ...".
constexpr std::string_view NOTICE_NEEDS = "packview needs a terminal of at least ";
constexpr std::string_view NOTICE_HAS = "; this one is ";
constexpr std::string_view NOTICE_WAITS = ". Make it larger to go on, or press Esc to leave.";

int square(int value) { return value * value; }

// A value below 10, zero included, counts as one digit; 80 is divided once and gives 2.
int decimal_digits(int value) {
    int digits = 1;
    while (value >= 10) {
        value /= 10;
        ++digits;
    }
    return digits;
}

// Cost of ESC [ row ; column H in bytes, with the parameters that default to 1 left out.
int cursor_position_cost(int column, int row) {
    // Row 12, column 1 is ESC [ 12 H, 3 + 2 = 5 bytes; row 12, column 40 is ESC [ 12 ; 40 H, 4 + 2
    // + 2 = 8. The forms must stay those that append_cursor_position writes, or move_to weighs
    // wrong costs.
    if (column == 1) {
        return row == 1 ? 3 : 3 + decimal_digits(row);
    }
    return 4 + decimal_digits(row) + decimal_digits(column);
}

// One column is ESC [ C, without a count; twelve are ESC [ 12 C, 3 + 2 = 5 bytes.
int cursor_forward_cost(int count) { return count == 1 ? 3 : 3 + decimal_digits(count); }

// resolve folds these codes into one blank, so a frame that swaps one for another sends nothing
// for that cell.
bool is_blank_code(std::uint8_t code) { return code == 0x00 || code == 0x20 || code == 0xFF; }

// Rows and columns count from 1: with 80 columns, column 5 of row 3 is 2 * 80 + 4 = 164. The 0
// that marks an unknown cursor column or row must not be passed in.
std::size_t cell_index(int column, int row) {
    return static_cast<std::size_t>(row - 1) * SCREEN_COLUMNS + static_cast<std::size_t>(column - 1);
}

}  // namespace

// Tries all cube colours and then all greys, and keeps the smallest sum of squared component
// differences. The comparison is strict, so the earlier candidate wins a tie, and a cube colour
// wins over an equally near grey.
int nearest_xterm_colour(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    int best = CUBE_FIRST;
    int best_distance = 1 << 30;
    for (int r = 0; r < 6; ++r) {
        for (int g = 0; g < 6; ++g) {
            for (int b = 0; b < 6; ++b) {
                const int distance = square(red - CUBE_LEVELS[static_cast<std::size_t>(r)]) +
                                     square(green - CUBE_LEVELS[static_cast<std::size_t>(g)]) +
                                     square(blue - CUBE_LEVELS[static_cast<std::size_t>(b)]);
                if (distance < best_distance) {
                    best_distance = distance;
                    best = CUBE_FIRST + 36 * r + 6 * g + b;
                }
            }
        }
    }
    // The ramp runs from 8 to 238 in steps of 10. For 128, 128, 128 the cube's best is level 135
    // at distance 3 * 49 = 147, but step 12 is exactly 128, so the result is 232 + 12 = 244.
    for (int step = 0; step < GREY_STEPS; ++step) {
        const int level = 8 + 10 * step;
        const int distance = square(red - level) + square(green - level) + square(blue - level);
        if (distance < best_distance) {
            best_distance = distance;
            best = GREY_FIRST + step;
        }
    }
    return best;
}

void append_sgr_colour(std::string& out, TerminalColour colour, bool background, ColourMode mode) {
    const auto append_number = [&out](int value) {
        char digits[12];
        const auto result = std::to_chars(digits, digits + sizeof digits, value);
        out.append(digits, result.ptr);
    };
    switch (mode) {
    case ColourMode::truecolor:
        out += background ? "48;2;" : "38;2;";
        append_number(static_cast<int>((colour >> 16) & 0xFF));
        out += ';';
        append_number(static_cast<int>((colour >> 8) & 0xFF));
        out += ';';
        append_number(static_cast<int>(colour & 0xFF));
        break;
    case ColourMode::palette256:
        out += background ? "48;5;" : "38;5;";
        append_number(static_cast<int>(colour));
        break;
    case ColourMode::ansi16: {
        // Colours 0-7 use 30-37 or 40-47, and 8-15 use 90-97 or 100-107. The bright bases have 8
        // taken off because the colour added still includes it: 10 as a background is 92 + 10 =
        // 102.
        const int base = colour < 8 ? (background ? 40 : 30) : (background ? 100 - 8 : 90 - 8);
        append_number(base + static_cast<int>(colour));
        break;
    }
    }
}

// An attribute colour reaches its DAC entry through ATTRIBUTE_DAC_INDEX. resolve calls this for
// each frame it handles, so a fade changes the resolved cells even when the screen bytes stay the
// same.
std::array<TerminalColour, 16> attribute_colours(const DacTable& dac, ColourMode mode) {
    std::array<TerminalColour, 16> colours{};
    for (std::size_t colour = 0; colour < colours.size(); ++colour) {
        const DacColour entry = dac[ATTRIBUTE_DAC_INDEX[colour]];
        const std::uint8_t red = dac_component_8bit(entry.red);
        const std::uint8_t green = dac_component_8bit(entry.green);
        const std::uint8_t blue = dac_component_8bit(entry.blue);
        switch (mode) {
        case ColourMode::truecolor:
            colours[colour] = (TerminalColour{red} << 16) | (TerminalColour{green} << 8) | blue;
            break;
        case ColourMode::palette256:
            colours[colour] = static_cast<TerminalColour>(nearest_xterm_colour(red, green, blue));
            break;
        case ColourMode::ansi16:
            // Sixteen colours cannot show a fade's steps: a colour is its own until its DAC entry
            // is black.
            colours[colour] = entry == DacColour{0, 0, 0} ? 0 : ansi_colour_of_pc(colour);
            break;
        }
    }
    return colours;
}

// The region is clamped to the screen's rows. The default region, 1 to 0, keeps a height of zero
// and so turns scrolling off. Pen colours start as NO_COLOUR, so that the first cell sends its
// background, and its foreground too unless it is blank.
TerminalEncoder::TerminalEncoder(ColourMode mode, EraseFill erase_fill, ScrollRegion scroll)
    : mode_(mode),
      erase_fill_(erase_fill),
      scroll_{std::max(scroll.top, 1), std::min(scroll.bottom, SCREEN_ROWS)},
      pen_foreground_(NO_COLOUR), pen_background_(NO_COLOUR) {
    out_.reserve(1 << 16);
}

// Builds the UTF-8 text of all 256 codes once per page, for glyph_utf8 to hand out as views. A
// code without a character becomes a space, because a cell that wrote nothing would leave the
// cursor one column behind cursor_column_.
void TerminalEncoder::use_code_page(int code_page) {
    code_page_ = code_page;
    for (int code = 0; code < 256; ++code) {
        const char32_t c = code_page_to_unicode(code_page, static_cast<std::uint8_t>(code));
        page_glyphs_[static_cast<std::size_t>(code)].clear();
        append_utf8(page_glyphs_[static_cast<std::size_t>(code)], c == 0 ? U' ' : c);
    }
}

// The caller has to deliver the returned bytes in full and in order, since shown_ counts them as
// displayed from here on. The result views out_, which the next call overwrites.
std::string_view TerminalEncoder::encode(const DisplayFrame& frame, TerminalSize size) {
    out_.assign(BEGIN_UPDATE);
    // A font of another character set shows every code as another character: all are written again.
    if (const int code_page = frame.font != nullptr ? frame.font->code_page : CODE_PAGE_437; code_page != code_page_) {
        // The cells hold codes and not characters, so a comparison with shown_ would not notice
        // the new page; hence the full redraw.
        use_code_page(code_page);
        full_redraw_ = true;
    }
    if (size != size_) {
        size_ = size;
        full_redraw_ = true;
        notice_shown_ = false;
    }
    if (!screen_fits(size)) {
        // The notice is written once for each size or redraw request. full_redraw_ stays set
        // meanwhile, so the first frame that fits again clears the notice and writes all cells.
        if (!notice_shown_) {
            write_notice(size);
            notice_shown_ = true;
        }
        full_redraw_ = true;
    } else if (full_redraw_ || !same_as_last(frame)) {
        remember(frame);
        resolve(frame);
        if (full_redraw_) {
            begin_full_redraw();
        } else {
            // Scrolling comes before the cell comparison, because it rearranges shown_ and thereby
            // settles which cells still differ. After a full redraw there is nothing on the
            // terminal worth moving.
            scroll_if_shifted(size);
        }
        write_changed_cells(size);
        place_cursor(frame);
    }
    // If nothing followed the opening sequence, it is taken back and the result is empty. This
    // also happens when a frame differs from the last but resolves to the same cells, such as a
    // blink change with no blinking cell.
    if (out_.size() == BEGIN_UPDATE.size()) {
        out_.clear();
    } else {
        out_ += END_UPDATE;
    }
    // The bell follows the update and does not depend on it, so it rings even when the frame
    // brings no change.
    if (bell_) {
        out_.push_back('\a');
        bell_ = false;
    }
    return out_;
}

// known is tested first, so no frame matches before one has been remembered. The terminal's size
// is not part of this: encode answers a new size with full_redraw_.
bool TerminalEncoder::same_as_last(const DisplayFrame& frame) const {
    return last_.known && std::equal(frame.cells, frame.cells + SCREEN_BYTES, last_.cells.begin()) &&
           *frame.dac == last_.dac && frame.cursor_column == last_.cursor_column &&
           frame.cursor_row == last_.cursor_row && frame.cursor_shape == last_.cursor_shape &&
           frame.bright_backgrounds == last_.bright_backgrounds && frame.blink_visible == last_.blink_visible;
}

void TerminalEncoder::remember(const DisplayFrame& frame) {
    std::copy(frame.cells, frame.cells + SCREEN_BYTES, last_.cells.begin());
    last_.dac = *frame.dac;
    last_.cursor_column = frame.cursor_column;
    last_.cursor_row = frame.cursor_row;
    last_.cursor_shape = frame.cursor_shape;
    last_.bright_backgrounds = frame.bright_backgrounds;
    last_.blink_visible = frame.blink_visible;
    last_.known = true;
}

// Reduces each code and attribute pair to what can be seen, so that cells which look alike compare
// equal. Attribute 0x9F has foreground 15; its background is 9 with bright backgrounds, otherwise
// 9 & 7 = 1 with the top bit meaning blink.
void TerminalEncoder::resolve(const DisplayFrame& frame) {
    const std::array<TerminalColour, 16> colours = attribute_colours(*frame.dac, mode_);
    const std::uint8_t background_mask = frame.bright_backgrounds ? 0x0F : 0x07;
    for (std::size_t i = 0; i < SCREEN_CELLS; ++i) {
        std::uint8_t code = frame.cells[i * CELL_BYTES];
        const std::uint8_t attribute = frame.cells[i * CELL_BYTES + 1];
        TerminalColour foreground = colours[attribute & 0x0F];
        const TerminalColour background = colours[(attribute >> 4) & background_mask];
        // A blinking cell in its dark phase takes its background as foreground, and the test below
        // then makes it a blank. That test compares terminal colours, so two DAC colours that fall
        // on one palette index blank the cell as well.
        if (!frame.bright_backgrounds && (attribute & 0x80) != 0 && !frame.blink_visible) {
            foreground = background;
        }
        // A glyph in its background colour shows as a blank; a blank shows no foreground.
        if (foreground == background || is_blank_code(code)) {
            code = 0x20;
            foreground = ANY_COLOUR;
        }
        next_[i] = {foreground, background, code};
    }
}

void TerminalEncoder::begin_full_redraw() {
    // Known state: colours reset, no scroll region, no autowrap, host cursor hidden, screen clear.
    out_ += "\x1b[0m\x1b[r\x1b[?7l\x1b[?25l\x1b[2J";
    // No resolved cell has the background NO_COLOUR, so each shown row is written in full. The
    // colours were reset before the clear, because terminals with background colour erase clear in
    // the current background.
    shown_.fill({ANY_COLOUR, NO_COLOUR, 0x20});
    pen_foreground_ = NO_COLOUR;
    pen_background_ = NO_COLOUR;
    cursor_column_ = 0;
    cursor_row_ = 0;
    host_cursor_shown_ = false;
    full_redraw_ = false;
}

// Replaces the whole display with the notice and leaves pen and cursor unknown. shown_ is not
// updated, which is why encode keeps full_redraw_ set until a frame has been drawn.
void TerminalEncoder::write_notice(TerminalSize size) {
    out_ += "\x1b[0m\x1b[r\x1b[?25l\x1b[2J";
    std::string text(NOTICE_NEEDS);
    text += std::to_string(TERMINAL_MIN_COLUMNS) + 'x' + std::to_string(TERMINAL_MIN_ROWS);
    text += NOTICE_HAS;
    text += std::to_string(size.columns) + 'x' + std::to_string(size.rows);
    text += NOTICE_WAITS;
    // Word-wrapped to the terminal's width, one line per row from the top.
    const std::size_t width = size.columns > 0 ? static_cast<std::size_t>(size.columns) : 1;
    int row = 1;
    std::size_t start = 0;
    while (start < text.size() && (size.rows <= 0 || row <= size.rows)) {
        std::size_t end = start + width;
        if (end >= text.size()) {
            end = text.size();
        } else {
            // The search includes position end itself, so a word that exactly fills the row stays
            // whole. At width 20 the first row is "packview needs a"; the second starts at 17,
            // finds the space at 37 and holds the 20 characters "terminal of at least". Without a
            // space after start, a long word is cut at the width.
            const std::size_t space = text.rfind(' ', end);
            if (space != std::string::npos && space > start) {
                end = space;
            }
        }
        append_cursor_position(1, row);
        out_.append(text, start, end - start);
        start = end;
        while (start < text.size() && text[start] == ' ') {
            ++start;
        }
        ++row;
    }
    pen_foreground_ = NO_COLOUR;
    pen_background_ = NO_COLOUR;
    cursor_column_ = 0;
    cursor_row_ = 0;
    host_cursor_shown_ = false;
}

bool TerminalEncoder::rows_equal(int new_row, int shown_row) const {
    const std::size_t a = cell_index(1, new_row);
    const std::size_t b = cell_index(1, shown_row);
    for (std::size_t column = 0; column < SCREEN_COLUMNS; ++column) {
        if (!(next_[a + column] == shown_[b + column])) {
            return false;
        }
    }
    return true;
}

// Compares redrawing in place with each possible shift and scrolls for the cheapest. If a 20-row
// region moves up by one and all its cells change, staying costs 1600 cells, while shift 1 costs 8
// + 80 = 88.
void TerminalEncoder::scroll_if_shifted(TerminalSize size) {
    // Cells to rewrite in the region when its shown rows are first moved by shift (positive:
    // up); rows that a scroll brings in count whole. Counting stops past limit.
    const int region_rows = scroll_.bottom - scroll_.top + 1;
    if (region_rows < 2) {
        return;
    }
    const auto rewrite_cells = [this](int shift, int limit) {
        int cells = shift == 0 ? 0 : SCROLL_OVERHEAD_CELLS;
        for (int row = scroll_.top; row <= scroll_.bottom && cells < limit; ++row) {
            const int from = row + shift;
            if (from < scroll_.top || from > scroll_.bottom) {
                cells += SCREEN_COLUMNS;
                continue;
            }
            if (rows_equal(row, from)) {
                continue;
            }
            const std::size_t a = cell_index(1, row);
            const std::size_t b = cell_index(1, from);
            for (std::size_t column = 0; column < SCREEN_COLUMNS; ++column) {
                cells += next_[a + column] == shown_[b + column] ? 0 : 1;
            }
        }
        return cells;
    };
    // The limit is one more than the region's cells, so this first count runs to its end. Later
    // counts are limited by the best so far; one that is cut short is no smaller than that and is
    // rejected.
    int best_cells = rewrite_cells(0, region_rows * SCREEN_COLUMNS + 1);
    // A scroll costs at least this overhead, so it could not do better.
    if (best_cells <= SCROLL_OVERHEAD_CELLS) {
        return;
    }
    int best_shift = 0;
    // Small distances come first and up before down; with the strict comparison, a tie keeps the
    // shorter shift.
    for (int distance = 1; distance < region_rows; ++distance) {
        for (const int shift : {distance, -distance}) {
            const int cells = rewrite_cells(shift, best_cells);
            if (cells < best_cells) {
                best_cells = cells;
                best_shift = shift;
            }
        }
    }
    if (best_shift != 0) {
        scroll_region(best_shift, size);
    }
}

// Emits the scroll and then makes the same move in shown_. Rows brought in are marked unknown, so
// write_changed_cells writes them whole.
void TerminalEncoder::scroll_region(int shift, TerminalSize size) {
    // Terminals fill the rows a scroll brings in with the current background; beyond column 80
    // that must stay the terminal's own.
    if (size.columns > SCREEN_COLUMNS) {
        out_ += "\x1b[49m";
        pen_background_ = NO_COLOUR;
    }
    out_ += "\x1b[";
    append_number(scroll_.top);
    out_ += ';';
    append_number(scroll_.bottom);
    out_ += 'r';
    if (shift > 0) {
        // Line feeds at the bottom margin scroll the region up.
        append_cursor_position(1, scroll_.bottom);
        out_.append(static_cast<std::size_t>(shift), '\n');
    } else {
        // Reverse index at the top margin scrolls it down.
        append_cursor_position(1, scroll_.top);
        for (int i = 0; i < -shift; ++i) {
            out_ += "\x1bM";
        }
    }
    // The margins are removed again, so that later line feeds and cursor moves work on the whole
    // terminal.
    out_ += "\x1b[r";
    // Setting the region homes the cursor.
    cursor_column_ = 1;
    cursor_row_ = 1;

    const ShownCell unknown{ANY_COLOUR, NO_COLOUR, 0x20};
    if (shift > 0) {
        // Row r takes row r + shift from below, so going down the rows reads each source before it
        // is overwritten.
        for (int row = scroll_.top; row <= scroll_.bottom; ++row) {
            for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
                const int from = row + shift;
                shown_[cell_index(column, row)] =
                    from <= scroll_.bottom ? shown_[cell_index(column, from)] : unknown;
            }
        }
    } else {
        // Here the source lies above, so the copy has to run from the bottom up.
        for (int row = scroll_.bottom; row >= scroll_.top; --row) {
            for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
                const int from = row + shift;
                shown_[cell_index(column, row)] =
                    from >= scroll_.top ? shown_[cell_index(column, from)] : unknown;
            }
        }
    }
}

// Goes through the rows from left to right, so that after a cell is written its right neighbour
// usually needs no move. A row the terminal does not show is skipped.
void TerminalEncoder::write_changed_cells(TerminalSize size) {
    for (int row = 1; row <= shown_rows(); ++row) {
        for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
            const ShownCell& cell = next_[cell_index(column, row)];
            if (cell == shown_[cell_index(column, row)]) {
                continue;
            }
            move_to(column, row);
            // The run is measured in next_ and may cover cells that are right already; erasing
            // them again does no harm. The cursor must stand on the first cell by now, since the
            // erase starts there.
            const int blanks = blank_run(column, row);
            if (erase_fill_ == EraseFill::pen_background && erase_pays(blanks, column)) {
                erase_characters(cell, blanks, column, row);
                // One less than the run, because the loop adds the last step.
                column += blanks - 1;
                continue;
            }
            write_cell(cell, column, size);
        }
    }
}

// The run ends at a change of background, because one erase sequence fills with a single colour.
int TerminalEncoder::blank_run(int column, int row) const {
    const ShownCell& first = next_[cell_index(column, row)];
    if (first.foreground != ANY_COLOUR) {
        return 0;
    }
    int count = 0;
    for (int c = column; c <= SCREEN_COLUMNS; ++c, ++count) {
        const ShownCell& cell = next_[cell_index(c, row)];
        if (cell.foreground != ANY_COLOUR || cell.background != first.background) {
            break;
        }
    }
    return count;
}

bool TerminalEncoder::erase_pays(int blanks, int column) const {
    // ESC [ n X costs 3 + digits; it leaves the cursor where it was, so a run that does not reach
    // the last column is followed by a cursor move, which writing the blanks would have saved.
    if (blanks < 2) {
        return false;
    }
    // Inside a row, 9 blanks cost 4 to erase and 4 to step over, less than 9 spaces; 10 cost 5 + 5
    // and are written as spaces; 11 are erased again. At the row's end no move follows, so 5
    // blanks already pay: 4 against 5.
    const int erase_cost = 3 + decimal_digits(blanks);
    const int move_after = column + blanks > SCREEN_COLUMNS ? 0 : cursor_forward_cost(blanks);
    return erase_cost + move_after < blanks;
}

// cursor_column_ stays as it is, because this sequence does not move the cursor. The next move_to
// makes up the distance if more of the row follows.
void TerminalEncoder::erase_characters(const ShownCell& cell, int blanks, int column, int row) {
    // Erased cells take the pen's background (background colour erase).
    set_pen(cell);
    out_ += "\x1b[";
    if (blanks > 1) {
        append_number(blanks);
    }
    out_ += 'X';
    for (int c = column; c < column + blanks; ++c) {
        shown_[cell_index(c, row)] = next_[cell_index(c, row)];
    }
}

// Returns -1 when a cell in the gap needs another colour. The cost is in UTF-8 bytes, so a
// character of three bytes is no cheaper than ESC [ C.
int TerminalEncoder::gap_rewrite_cost(int column, int row) const {
    // The cells between the cursor and column show on the terminal already; writing them again
    // moves the cursor as well, if they need no colour change.
    int cost = 0;
    for (int c = cursor_column_; c < column; ++c) {
        const ShownCell& cell = shown_[cell_index(c, row)];
        if (cell.background != pen_background_ ||
            (cell.foreground != ANY_COLOUR && cell.foreground != pen_foreground_)) {
            return -1;
        }
        cost += static_cast<int>(glyph_utf8(cell.code).size());
    }
    return cost;
}

// Picks the cheapest sequence that reaches the cell. From column 10 to 12 in row 5 an absolute
// move takes 7 bytes and ESC [ 2 C takes 4, but writing two ASCII cells in the current pen takes
// 2.
void TerminalEncoder::move_to(int column, int row) {
    if (cursor_row_ == row && cursor_column_ == column) {
        return;
    }
    enum class Move { position, carriage_return, new_line, forward, rewrite };
    Move move = Move::position;
    int best = cursor_position_cost(column, row);
    const auto consider = [&](Move candidate, int cost) {
        // A negative cost marks a move that cannot be used. On a tie the move considered earlier
        // stays.
        if (cost >= 0 && cost < best) {
            best = cost;
            move = candidate;
        }
    };
    if (cursor_row_ == row) {
        // A carriage return needs a known row but no known column, so it also works after a write
        // in the terminal's last column. The same holds for the new line below.
        if (column == 1) {
            consider(Move::carriage_return, 1);
        }
        if (cursor_column_ != 0 && column > cursor_column_) {
            consider(Move::forward, cursor_forward_cost(column - cursor_column_));
            consider(Move::rewrite, gap_rewrite_cost(column, row));
        }
    } else if (cursor_row_ != 0 && row == cursor_row_ + 1 && column == 1) {
        // The target row is one the terminal shows, so the cursor is above the last row here and
        // the line feed cannot scroll.
        consider(Move::new_line, 2);
    }
    switch (move) {
    case Move::position: append_cursor_position(column, row); break;
    case Move::carriage_return: out_ += '\r'; break;
    case Move::new_line: out_ += "\r\n"; break;
    case Move::forward:
        out_ += "\x1b[";
        if (column - cursor_column_ > 1) {
            append_number(column - cursor_column_);
        }
        out_ += 'C';
        break;
    case Move::rewrite:
        for (int c = cursor_column_; c < column; ++c) {
            out_ += glyph_utf8(shown_[cell_index(c, row)].code);
        }
        break;
    }
    cursor_column_ = column;
    cursor_row_ = row;
}

// Relies on move_to having put the cursor on this cell, as the row is taken from cursor_row_.
void TerminalEncoder::write_cell(const ShownCell& cell, int column, TerminalSize size) {
    set_pen(cell);
    out_ += glyph_utf8(cell.code);
    shown_[cell_index(column, cursor_row_)] = cell;
    // Without autowrap the cursor stays in the last column, or moves on, depending on the
    // terminal: its column is then unknown.
    cursor_column_ = column < size.columns ? column + 1 : 0;
}

// Sends just the colours that differ, both in one sequence where needed, such as ESC [ 31;44 m. A
// blank leaves the foreground alone, so text in the same colour after it needs no new one.
void TerminalEncoder::set_pen(const ShownCell& cell) {
    const bool foreground = cell.foreground != ANY_COLOUR && cell.foreground != pen_foreground_;
    const bool background = cell.background != pen_background_;
    if (!foreground && !background) {
        return;
    }
    out_ += "\x1b[";
    if (foreground) {
        append_colour(cell.foreground, false);
        pen_foreground_ = cell.foreground;
    }
    if (background) {
        if (foreground) {
            out_ += ';';
        }
        append_colour(cell.background, true);
        pen_background_ = cell.background;
    }
    out_ += 'm';
}

void TerminalEncoder::append_colour(TerminalColour colour, bool background) {
    append_sgr_colour(out_, colour, background, mode_);
}

// Runs after the cells, because writing them moves the terminal's cursor. A cursor outside the
// shown rows, such as one in row 25 on a terminal of 24, is hidden.
void TerminalEncoder::place_cursor(const DisplayFrame& frame) {
    const bool visible = (frame.cursor_shape & CURSOR_HIDDEN) == 0 && frame.cursor_column >= 1 &&
                         frame.cursor_column <= SCREEN_COLUMNS && frame.cursor_row >= 1 &&
                         frame.cursor_row <= shown_rows();
    if (!visible) {
        if (host_cursor_shown_) {
            out_ += "\x1b[?25l";
            host_cursor_shown_ = false;
        }
        return;
    }
    // The move comes before the cursor is switched on, so that it does not appear at its old
    // place.
    move_to(frame.cursor_column, frame.cursor_row);
    if (!host_cursor_shown_) {
        out_ += "\x1b[?25h";
        host_cursor_shown_ = true;
    }
}

// Twelve characters hold any 32-bit int, whose longest form, -2147483648, has 11. to_chars adds no
// terminator, so its end pointer gives the length.
void TerminalEncoder::append_number(int value) {
    char digits[12];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out_.append(digits, result.ptr);
}

// The row is written even when it is 1 if a column follows, as in ESC [ 1 ; 40 H. A change here
// must be made in cursor_position_cost too.
void TerminalEncoder::append_cursor_position(int column, int row) {
    out_ += "\x1b[";
    if (row != 1 || column != 1) {
        append_number(row);
    }
    if (column != 1) {
        out_ += ';';
        append_number(column);
    }
    out_ += 'H';
}
