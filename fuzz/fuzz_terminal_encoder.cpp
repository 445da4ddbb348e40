// Any screen, DAC and display flags through the terminal encoder: a full redraw, then a second
// frame drawn as a difference (its top rows shifted, so that scrolling is tried, and some cells
// changed), then the second frame again, which must write nothing.
//
// Input: 16 bytes of flags (below), 4000 bytes of screen, 768 bytes of DAC (masked to 6 bits),
// then triples (offset low, offset high, value) that change bytes of the second screen. Missing
// bytes count as 0.
//
// Every output must be valid UTF-8 made only of the encoder's own sequences: CSI sequences with
// the parameters and final bytes it uses, reverse index, carriage return and line feed for its
// cursor moves, a bell only when one was asked for, and CP437 glyphs. The output is also played
// on a model terminal (no autowrap, as the encoder sets it), which must then show the frame:
// every cell's glyph and colours, the terminal's own blank beyond 80x25, and the cursor.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/common/cp437.h"
#include "frontends/terminal/terminal_encoder.h"
#include "fuzz/fuzz_check.h"
#include "platform/console.h"
#include "platform/host.h"
#include "platform/screen_cell.h"

namespace {

constexpr std::size_t FLAG_BYTES = 16;
constexpr std::size_t DAC_BYTES = DAC_ENTRIES * 3;
constexpr std::uint8_t ESC = 0x1B;
constexpr std::uint8_t BEL = 0x07;
constexpr std::uint8_t CR = 0x0D;
constexpr std::uint8_t LF = 0x0A;

// The terminal's own colour, before any SGR colour and after SGR 0, 39 or 49.
constexpr std::uint32_t DEFAULT_COLOUR = 0xFFFFFF00u;
// What a cell held before packview started: nothing the encoder may count on.
constexpr std::uint32_t UNKNOWN_COLOUR = 0xFFFFFF01u;
constexpr char32_t UNKNOWN_GLYPH = 0xFFFD;

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t at(std::size_t i) const { return i < size_ ? data_[i] : 0; }
    std::size_t size() const { return size_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
};

const std::array<bool, 0x110000>& glyph_table() {
    static const std::array<bool, 0x110000> glyphs = [] {
        std::array<bool, 0x110000> table{};
        for (int code = 0; code < 256; ++code) {
            table[cp437_to_unicode(static_cast<std::uint8_t>(code))] = true;
        }
        return table;
    }();
    return glyphs;
}

FUZZ_UNTRACED bool is_glyph(char32_t cp) {
    return cp >= 0x20 && !(cp >= 0x7F && cp <= 0x9F) && cp < 0x110000 && glyph_table().data()[cp];
}

// Strict UTF-8: shortest form, no surrogates, nothing above U+10FFFF. Returns the code point and
// advances p, or fails.
FUZZ_UNTRACED char32_t decode_utf8(const std::uint8_t*& p, const std::uint8_t* end) {
    const std::uint8_t lead = *p;
    int length = 0;
    char32_t cp = 0;
    if (lead < 0x80) {
        ++p;
        return lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07;
    } else {
        FUZZ_CHECK(!"invalid UTF-8 lead byte");
    }
    FUZZ_CHECK(end - p >= length);
    for (int k = 1; k < length; ++k) {
        const std::uint8_t next = p[k];
        FUZZ_CHECK((next & 0xC0) == 0x80);
        cp = (cp << 6) | (next & 0x3F);
    }
    FUZZ_CHECK(length != 3 || cp >= 0x800);
    FUZZ_CHECK(length != 4 || (cp >= 0x10000 && cp <= 0x10FFFF));
    FUZZ_CHECK(!(cp >= 0xD800 && cp <= 0xDFFF));
    p += length;
    return cp;
}

struct TerminalCell {
    char32_t glyph = UNKNOWN_GLYPH;
    std::uint32_t foreground = UNKNOWN_COLOUR;
    std::uint32_t background = UNKNOWN_COLOUR;
};

// The numbers of one control sequence; the encoder never sends more than a few.
struct Parameters {
    std::array<int, 16> values{};
    std::size_t count = 0;

    FUZZ_UNTRACED void push(int value) {
        FUZZ_CHECK(count < values.size());
        values.data()[count++] = value;
    }
    FUZZ_UNTRACED int at(std::size_t k) const { return values.data()[k]; }
    // A cursor parameter: absent or 0 counts as the fallback.
    FUZZ_UNTRACED int or_default(std::size_t k, int fallback) const {
        return k < count && at(k) != 0 ? at(k) : fallback;
    }
};

// A terminal as the encoder drives it: cursor addressing, SGR colours with background colour
// erase, scroll regions, line feed and reverse index at the margins, no autowrap once ?7l is set.
class ModelTerminal {
public:
    FUZZ_UNTRACED void resize(TerminalSize size) {
        columns_ = std::max(size.columns, 1);
        rows_ = std::max(size.rows, 1);
        // What a resized terminal shows is its own business: the encoder must redraw it all.
        cells_.assign(static_cast<std::size_t>(columns_ * rows_), TerminalCell{});
        column_ = std::min(column_, columns_);
        row_ = std::min(row_, rows_);
        top_ = 1;
        bottom_ = rows_;
        wrap_pending_ = false;
    }

    FUZZ_UNTRACED void play(std::string_view out, bool bell_allowed) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(out.data());
        const std::uint8_t* end = p + out.size();
        while (p < end) {
            const std::uint8_t byte = *p;
            if (byte == ESC) {
                p = escape(p, end);
            } else if (byte == CR) {
                column_ = 1;
                wrap_pending_ = false;
                ++p;
            } else if (byte == LF) {
                line_feed();
                ++p;
            } else if (byte == BEL) {
                FUZZ_CHECK(bell_allowed);
                ++p;
            } else {
                FUZZ_CHECK(byte >= 0x20 && byte != 0x7F);
                const char32_t cp = decode_utf8(p, end);
                FUZZ_CHECK(is_glyph(cp));
                put(cp);
            }
        }
    }

    FUZZ_UNTRACED const TerminalCell& cell(int column, int row) const {
        return cells_.data()[static_cast<std::size_t>((row - 1) * columns_ + (column - 1))];
    }
    int column() const { return column_; }
    int row() const { return row_; }
    bool cursor_shown() const { return cursor_shown_; }

private:
    FUZZ_UNTRACED TerminalCell& at(int column, int row) {
        return cells_.data()[static_cast<std::size_t>((row - 1) * columns_ + (column - 1))];
    }

    FUZZ_UNTRACED TerminalCell blank() const { return {0x20, DEFAULT_COLOUR, background_}; }

    FUZZ_UNTRACED void put(char32_t cp) {
        if (wrap_pending_) {
            column_ = 1;
            line_feed();
        }
        at(column_, row_) = {cp, foreground_, background_};
        if (column_ < columns_) {
            ++column_;
        } else if (autowrap_) {
            wrap_pending_ = true;
        }
    }

    FUZZ_UNTRACED void scroll_up() {
        for (int row = top_; row < bottom_; ++row) {
            for (int column = 1; column <= columns_; ++column) {
                at(column, row) = at(column, row + 1);
            }
        }
        for (int column = 1; column <= columns_; ++column) {
            at(column, bottom_) = blank();
        }
    }

    FUZZ_UNTRACED void scroll_down() {
        for (int row = bottom_; row > top_; --row) {
            for (int column = 1; column <= columns_; ++column) {
                at(column, row) = at(column, row - 1);
            }
        }
        for (int column = 1; column <= columns_; ++column) {
            at(column, top_) = blank();
        }
    }

    FUZZ_UNTRACED void line_feed() {
        wrap_pending_ = false;
        if (row_ == bottom_) {
            scroll_up();
        } else if (row_ < rows_) {
            ++row_;
        }
    }

    // ESC M, or ESC [ parameters final. Returns where the sequence ends.
    FUZZ_UNTRACED const std::uint8_t* escape(const std::uint8_t* p, const std::uint8_t* end) {
        FUZZ_CHECK(end - p >= 2);
        wrap_pending_ = false;
        if (p[1] == 'M') {
            if (row_ == top_) {
                scroll_down();
            } else if (row_ > 1) {
                --row_;
            }
            return p + 2;
        }
        FUZZ_CHECK(p[1] == '[');
        const std::uint8_t* q = p + 2;
        const bool private_mode = q < end && *q == '?';
        if (private_mode) {
            ++q;
        }
        Parameters parameters;
        bool digits = false;
        int value = 0;
        for (; q < end && ((*q >= '0' && *q <= '9') || *q == ';'); ++q) {
            if (*q == ';') {
                parameters.push(value);
                value = 0;
                digits = false;
            } else {
                FUZZ_CHECK(value < 100000);
                value = value * 10 + (*q - '0');
                digits = true;
            }
        }
        if (parameters.count != 0 || digits) {
            parameters.push(value);
        }
        FUZZ_CHECK(q < end);
        const std::uint8_t final_byte = *q;
        if (private_mode) {
            FUZZ_CHECK(parameters.count == 1 && (final_byte == 'h' || final_byte == 'l'));
            FUZZ_CHECK(parameters.at(0) == 7 || parameters.at(0) == 25);
            if (parameters.at(0) == 7) {
                autowrap_ = final_byte == 'h';
            } else {
                cursor_shown_ = final_byte == 'h';
            }
            return q + 1;
        }
        switch (final_byte) {
        case 'H':
            FUZZ_CHECK(parameters.count <= 2);
            row_ = std::min(parameters.or_default(0, 1), rows_);
            column_ = std::min(parameters.or_default(1, 1), columns_);
            break;
        case 'C':
            FUZZ_CHECK(parameters.count <= 1);
            column_ = std::min(column_ + parameters.or_default(0, 1), columns_);
            break;
        case 'X':  // erase characters: blanks in the current background, the cursor stays
            FUZZ_CHECK(parameters.count <= 1);
            for (int column = column_; column < std::min(column_ + parameters.or_default(0, 1), columns_ + 1); ++column) {
                at(column, row_) = blank();
            }
            break;
        case 'J':
            FUZZ_CHECK(parameters.count == 1 && parameters.at(0) == 2);
            for (TerminalCell& cell : cells_) {
                cell = blank();
            }
            break;
        case 'r':
            FUZZ_CHECK(parameters.count == 0 || parameters.count == 2);
            if (parameters.count == 0) {
                top_ = 1;
                bottom_ = rows_;
            } else {
                top_ = parameters.or_default(0, 1);
                bottom_ = parameters.or_default(1, rows_);
                FUZZ_CHECK(top_ < bottom_ && bottom_ <= rows_);
            }
            row_ = 1;
            column_ = 1;
            break;
        case 'm':
            select_graphic_rendition(parameters);
            break;
        default:
            FUZZ_CHECK(!"a CSI final byte that the encoder does not use");
        }
        return q + 1;
    }

    FUZZ_UNTRACED void select_graphic_rendition(const Parameters& p) {
        if (p.count == 0) {
            foreground_ = background_ = DEFAULT_COLOUR;
            return;
        }
        for (std::size_t k = 0; k < p.count; ++k) {
            const int v = p.at(k);
            if (v == 0) {
                foreground_ = background_ = DEFAULT_COLOUR;
            } else if (v == 38 || v == 48) {
                std::uint32_t& target = v == 38 ? foreground_ : background_;
                FUZZ_CHECK(k + 1 < p.count);
                if (p.at(k + 1) == 2) {
                    FUZZ_CHECK(k + 4 < p.count);
                    for (std::size_t c = k + 2; c <= k + 4; ++c) {
                        FUZZ_CHECK(p.at(c) >= 0 && p.at(c) <= 255);
                    }
                    target = static_cast<std::uint32_t>(p.at(k + 2) << 16 | p.at(k + 3) << 8 | p.at(k + 4));
                    k += 4;
                } else {
                    FUZZ_CHECK(p.at(k + 1) == 5 && k + 2 < p.count && p.at(k + 2) <= 255);
                    target = static_cast<std::uint32_t>(p.at(k + 2));
                    k += 2;
                }
            } else if (v >= 30 && v <= 37) {
                foreground_ = static_cast<std::uint32_t>(v - 30);
            } else if (v >= 90 && v <= 97) {
                foreground_ = static_cast<std::uint32_t>(v - 90 + 8);
            } else if (v >= 40 && v <= 47) {
                background_ = static_cast<std::uint32_t>(v - 40);
            } else if (v >= 100 && v <= 107) {
                background_ = static_cast<std::uint32_t>(v - 100 + 8);
            } else if (v == 39) {
                foreground_ = DEFAULT_COLOUR;
            } else if (v == 49) {
                background_ = DEFAULT_COLOUR;
            } else {
                FUZZ_CHECK(!"an SGR value that the encoder does not use");
            }
        }
    }

    int columns_ = 1;
    int rows_ = 1;
    std::vector<TerminalCell> cells_{TerminalCell{}};
    int column_ = 1;
    int row_ = 1;
    int top_ = 1;
    int bottom_ = 1;
    std::uint32_t foreground_ = DEFAULT_COLOUR;
    std::uint32_t background_ = DEFAULT_COLOUR;
    bool autowrap_ = true;
    bool wrap_pending_ = false;
    bool cursor_shown_ = true;
};

struct Frame {
    std::array<std::uint8_t, SCREEN_BYTES> cells{};
    DacTable dac{};
    std::uint16_t cursor_shape = CURSOR_NORMAL;
    int cursor_column = 1;
    int cursor_row = 1;
    bool bright_backgrounds = false;
    bool blink_visible = true;
    TerminalSize size{80, 25};
    bool bell = false;

    DisplayFrame display() const {
        return DisplayFrame{cells.data(), &dac, nullptr, cursor_column, cursor_row, cursor_shape,
                            bright_backgrounds, blink_visible, true, 0, 0};
    }
};

// Mostly at least 80x25 (the screen then shows), sometimes smaller (the notice).
TerminalSize size_from(std::uint8_t columns, std::uint8_t rows) {
    return {(columns & 0x80) != 0 ? (columns & 0x7F) : SCREEN_COLUMNS + (columns & 0x3F),
            (rows & 0x80) != 0 ? (rows & 0x3F) : SCREEN_ROWS + (rows & 0x1F)};
}

bool shows_screen(TerminalSize size) { return size.columns >= SCREEN_COLUMNS && size.rows >= SCREEN_ROWS; }

// The terminal must show what a monitor would: each cell's glyph in its colours (a blank's
// foreground does not show), the terminal's own blank outside 80x25, and the cursor when visible.
FUZZ_UNTRACED void check_shown(const ModelTerminal& terminal, const Frame& frame, ColourMode mode) {
    const std::array<TerminalColour, 16> colours = attribute_colours(frame.dac, mode);
    const std::uint8_t background_mask = frame.bright_backgrounds ? 0x0F : 0x07;
    for (int row = 1; row <= frame.size.rows; ++row) {
        for (int column = 1; column <= frame.size.columns; ++column) {
            const TerminalCell& shown = terminal.cell(column, row);
            if (column > SCREEN_COLUMNS || row > SCREEN_ROWS) {
                FUZZ_CHECK(shown.glyph == 0x20 && shown.background == DEFAULT_COLOUR);
                continue;
            }
            const std::uint8_t* cell = frame.cells.data() + cell_offset(column, row);
            const std::uint8_t code = cell[0];
            const std::uint8_t attribute = cell[1];
            const TerminalColour background = colours.data()[(attribute >> 4) & background_mask];
            TerminalColour foreground = colours.data()[attribute & 0x0F];
            if (!frame.bright_backgrounds && (attribute & 0x80) != 0 && !frame.blink_visible) {
                foreground = background;
            }
            const bool blank = foreground == background || code == 0x00 || code == 0x20 || code == 0xFF;
            FUZZ_CHECK(shown.background == background);
            if (blank) {
                FUZZ_CHECK(shown.glyph == 0x20);
            } else {
                FUZZ_CHECK(shown.glyph == cp437_to_unicode(code));
                FUZZ_CHECK(shown.foreground == foreground);
            }
        }
    }
    const bool cursor_visible = (frame.cursor_shape & CURSOR_HIDDEN) == 0 && frame.cursor_column >= 1 &&
                                frame.cursor_column <= SCREEN_COLUMNS && frame.cursor_row >= 1 &&
                                frame.cursor_row <= SCREEN_ROWS;
    FUZZ_CHECK(terminal.cursor_shown() == cursor_visible);
    if (cursor_visible) {
        FUZZ_CHECK(terminal.column() == frame.cursor_column && terminal.row() == frame.cursor_row);
    }
}

std::string_view encode(TerminalEncoder& encoder, const Frame& frame) {
    if (frame.bell) {
        encoder.add_bell();
    }
    return encoder.encode(frame.display(), frame.size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Input in(data, size);
    const auto mode = static_cast<ColourMode>(in.at(0) % 3);
    const std::uint8_t flags = in.at(1);

    Frame first;
    for (std::size_t i = 0; i < SCREEN_BYTES; ++i) {
        first.cells[i] = in.at(FLAG_BYTES + i);
    }
    for (std::size_t i = 0; i < static_cast<std::size_t>(DAC_ENTRIES); ++i) {
        const std::size_t at = FLAG_BYTES + SCREEN_BYTES + i * 3;
        first.dac[i] = {static_cast<std::uint8_t>(in.at(at) & 0x3F), static_cast<std::uint8_t>(in.at(at + 1) & 0x3F),
                        static_cast<std::uint8_t>(in.at(at + 2) & 0x3F)};
    }
    first.bright_backgrounds = (flags & 0x01) != 0;
    first.blink_visible = (flags & 0x02) != 0;
    first.bell = (flags & 0x04) != 0;
    first.cursor_column = in.at(2) % 90;
    first.cursor_row = in.at(3) % 30;
    first.cursor_shape = static_cast<std::uint16_t>(in.at(12) << 8 | in.at(13));
    first.size = size_from(in.at(6), in.at(7));

    // The second frame: rows 1-19 moved by up to 18 rows either way (the page view scrolling), the
    // DAC scaled (a fade step), the flags and cursor changed, then single bytes changed.
    Frame second = first;
    const int shift = static_cast<std::int8_t>(in.at(10)) % 19;
    for (int row = 1; row <= 19; ++row) {
        const int from = row + shift;
        if (from >= 1 && from <= 19) {
            std::copy_n(first.cells.begin() + static_cast<std::ptrdiff_t>(cell_offset(1, from)), ROW_BYTES,
                        second.cells.begin() + static_cast<std::ptrdiff_t>(cell_offset(1, row)));
        }
    }
    const unsigned scale = in.at(11);
    if (scale != 0) {
        for (DacColour& entry : second.dac) {
            entry = {static_cast<std::uint8_t>(entry.red * scale / 255), static_cast<std::uint8_t>(entry.green * scale / 255),
                     static_cast<std::uint8_t>(entry.blue * scale / 255)};
        }
    }
    second.bright_backgrounds = (flags & 0x08) != 0;
    second.blink_visible = (flags & 0x10) != 0;
    second.bell = (flags & 0x20) != 0;
    second.cursor_column = in.at(4) % 90;
    second.cursor_row = in.at(5) % 30;
    second.cursor_shape = static_cast<std::uint16_t>(in.at(14) << 8 | in.at(15));
    second.size = size_from(in.at(8), in.at(9));
    for (std::size_t at = FLAG_BYTES + SCREEN_BYTES + DAC_BYTES; at + 2 < in.size(); at += 3) {
        const std::size_t offset = static_cast<std::size_t>(in.at(at) | in.at(at + 1) << 8) % SCREEN_BYTES;
        second.cells[offset] = in.at(at + 2);
    }
    Frame repeated = second;
    repeated.bell = false;

    TerminalEncoder encoder(mode);
    FUZZ_CHECK(encoder.colour_mode() == mode);
    ModelTerminal terminal;
    TerminalSize terminal_size{};
    for (const Frame* frame : {&first, &second, &repeated}) {
        if (frame->size != terminal_size) {
            terminal_size = frame->size;
            terminal.resize(terminal_size);
        }
        const std::string_view out = encode(encoder, *frame);
        terminal.play(out, frame->bell);
        if (frame->bell) {
            FUZZ_CHECK(!out.empty() && out.back() == BEL);
        }
        if (shows_screen(frame->size)) {
            check_shown(terminal, *frame, mode);
        }
        if (frame == &repeated) {
            FUZZ_CHECK(out.empty());
        }
    }
    return 0;
}
