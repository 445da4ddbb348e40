#include "core/ansi_interpreter.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/art_reader.h"
#include "core/pc_colours.h"
#include "core/screen_cell.h"

namespace {

constexpr std::uint8_t END_OF_FILE_MARK = 0x1A;
constexpr std::uint8_t TAB = 0x09;
constexpr std::uint8_t BACKSPACE = 0x08;
constexpr std::uint8_t LINE_FEED = 0x0A;
constexpr std::uint8_t CARRIAGE_RETURN = 0x0D;
constexpr std::uint8_t FORM_FEED = 0x0C;
constexpr std::uint16_t TAB_WIDTH = 8;
// The last tab stop: 72 on an 80-column page.
constexpr std::uint16_t TABS_FROM_END = 8;

// What each colour value does to the attribute, as bits kept and bits set; 7 (negative image)
// exchanges fields and is handled on its own.
struct SgrEffect {
    std::uint8_t keep;
    std::uint8_t set;
};
constexpr std::array<SgrEffect, 256> make_sgr_effects() {
    std::array<SgrEffect, 256> effects{};
    for (auto& effect : effects) {
        effect = {0xFF, 0x00};
    }
    effects[0] = {0x00, NORMAL_ATTRIBUTE};
    effects[1] = {0xFF, 0x08};
    effects[5] = {0xFF, 0x80};
    effects[25] = {0x7F, 0x00};
    for (std::size_t i = 0; i < 8; ++i) {
        effects[30 + i] = {0xF8, ANSI_TO_PC_COLOUR[i]};
        effects[40 + i] = {0x8F, static_cast<std::uint8_t>(ANSI_TO_PC_COLOUR[i] << 4)};
    }
    return effects;
}
constexpr std::array<SgrEffect, 256> SGR_EFFECT = make_sgr_effects();


void put_page_char(CursorWriter& w, std::uint8_t ch) {
    switch (ch) {
    case 0x00:
    case TAB:
    case FORM_FEED:
        return;
    case BACKSPACE:
        if (w.column > 1) {
            --w.column;
            std::uint8_t* cell = cursor_cell(w);
            cell[0] = BLANK_CHARACTER;
            cell[1] = w.attribute;
            note_drawn_row(w);
        }
        return;
    case LINE_FEED:
        cursor_line_down(w);
        return;
    case CARRIAGE_RETURN:
        w.column = 1;
        return;
    default:
        put_cursor_character(w, ch);
    }
}

void tab(CursorWriter& w) {
    if (w.column + TABS_FROM_END < w.columns) {
        w.column = static_cast<std::uint16_t>((w.column / TAB_WIDTH + 1) * TAB_WIDTH);
    }
}

// A count parameter: p1, or 1 where p1 is 0.
std::uint16_t count_parameter(const AnsiParser& sequence) {
    const std::uint8_t p1 = sequence.parameter(1);
    return p1 == 0 ? 1 : p1;
}

void cursor_position(CursorWriter& w, const AnsiParser& sequence) {
    const CursorRow row = sequence.parameter(1) == 0 ? 1 : sequence.parameter(1);
    const std::uint16_t column = sequence.parameter(2) == 0 ? 1 : sequence.parameter(2);
    w.column = std::min(column, w.columns);
    cursor_to_row(w, std::min(row, last_cursor_row(w)));
}

void erase_display(CursorWriter& w, const AnsiParser& sequence) {
    switch (sequence.parameter(1)) {
    case 0:
        clear_to_row_end(w);
        break;
    case 1:
    case 2:
        clear_cursor_page(w);
        break;
    default:
        break;
    }
}

// The colour parameters of a sequence as bits of the attribute kept and bits set, or nothing
// where a negative image (7) makes the result depend on the colours themselves.
std::optional<SgrEffect> sgr_effect(const AnsiParser& sequence) {
    SgrEffect total{0xFF, 0x00};
    const int count = sequence.parameter_count();
    for (int i = 1; i <= count; ++i) {
        const std::uint8_t value = sequence.parameter(i);
        if (value == 7) {
            return std::nullopt;
        }
        const SgrEffect effect = SGR_EFFECT[value];
        total = {static_cast<std::uint8_t>(total.keep & effect.keep),
                 static_cast<std::uint8_t>((total.set & effect.keep) | effect.set)};
    }
    return total;
}

// A memoised effect: 1 in bit 16 says the effect is known, keep and set below it.
constexpr std::uint32_t SGR_EFFECT_KNOWN = 0x10000;

// The attribute after a memoised effect.
std::uint8_t with_memoised_effect(std::uint8_t attribute, std::uint32_t effect) {
    return static_cast<std::uint8_t>((attribute & (effect >> 8)) | (effect & 0xFF));
}

// The colour parameters of a sequence applied to the attribute; a sequence found in the memo
// keeps its effect there, for the parser's loop to apply from then on (PageWriterEvents::sequence).
void apply_sgr(std::uint8_t& attribute, const AnsiParser& sequence) {
    if (const std::optional<SgrEffect> effect = sgr_effect(sequence)) {
        attribute = static_cast<std::uint8_t>((attribute & effect->keep) | effect->set);
        if (sequence.found != nullptr) {
            sequence.found->effect = SGR_EFFECT_KNOWN | static_cast<std::uint32_t>(effect->keep) << 8 | effect->set;
        }
        return;
    }
    const int count = sequence.parameter_count();
    std::uint8_t a = attribute;
    for (int i = 1; i <= count; ++i) {
        const std::uint8_t value = sequence.parameter(i);
        if (value == 7) {
            a = static_cast<std::uint8_t>((a & 0x80) | ((a & 0x07) << 4) | ((a >> 4) & 0x07));
        } else {
            const SgrEffect effect = SGR_EFFECT[value];
            a = static_cast<std::uint8_t>((a & effect.keep) | effect.set);
        }
    }
    attribute = a;
}

// A colour code past the sixteen from parameter i on (i names 38 or 48): the colour it gives, or
// ATTRIBUTE_COLOUR where it gives none, and the last parameter it takes. Its parts follow it
// after ':' (38:5:N, 38:2:R:G:B, 38:2:SPACE:R:G:B) or after ';' (38;5;N, 38;2;R;G;B).
struct ExtendedColour {
    Rgb24 colour = ATTRIBUTE_COLOUR;
    int last = 0;
};
ExtendedColour extended_colour(const AnsiParser& sequence, int i) {
    constexpr std::uint8_t INDEXED = 5;
    constexpr std::uint8_t DIRECT = 2;
    const int count = sequence.parameter_count();
    const auto rgb = [&](int first) {
        return static_cast<Rgb24>(sequence.parameter(first)) << 16 | static_cast<Rgb24>(sequence.parameter(first + 1)) << 8 |
               sequence.parameter(first + 2);
    };
    if (sequence.subparameter(i + 1)) {
        int last = i + 1;
        while (last < count && sequence.subparameter(last + 1)) {
            ++last;
        }
        const int parts = last - i;
        ExtendedColour result{ATTRIBUTE_COLOUR, last};
        if (sequence.parameter(i + 1) == INDEXED && parts >= 2) {
            result.colour = indexed_colour(sequence.parameter(i + 2));
        } else if (sequence.parameter(i + 1) == DIRECT && parts >= 5) {
            result.colour = rgb(i + 3);  // a colour space's number before the three
        } else if (sequence.parameter(i + 1) == DIRECT && parts == 4) {
            result.colour = rgb(i + 2);
        }
        return result;
    }
    // A part the sequence does not give counts as 0, as any parameter does.
    if (sequence.parameter(i + 1) == INDEXED) {
        return {indexed_colour(sequence.parameter(i + 2)), std::min(i + 2, count)};
    }
    if (sequence.parameter(i + 1) == DIRECT) {
        return {rgb(i + 2), std::min(i + 4, count)};
    }
    return {ATTRIBUTE_COLOUR, std::min(i + 1, count)};
}

// The colour parameters of a sequence read with today's codes. The sixteen change the attribute
// the viewer's own codes would have made (`base`), the colours past them are the renderer's own;
// the attribute drawn with is that one with the nearest of the sixteen in place of each colour of
// the renderer's own. A code that sets one of the sixteen (or 0) ends the colour it replaces.
std::uint8_t apply_extended_sgr(AnsiRenderer& r, const AnsiParser& sequence) {
    constexpr std::uint8_t FOREGROUND = 38;
    constexpr std::uint8_t BACKGROUND = 48;
    std::uint8_t& a = r.base_attribute;
    const int count = sequence.parameter_count();
    for (int i = 1; i <= count; ++i) {
        const std::uint8_t value = sequence.parameter(i);
        if (value == FOREGROUND || value == BACKGROUND) {
            const ExtendedColour got = extended_colour(sequence, i);
            i = got.last;
            if (got.colour != ATTRIBUTE_COLOUR) {
                (value == FOREGROUND ? r.foreground : r.background) = got.colour;
            }
            continue;
        }
        while (i < count && sequence.subparameter(i + 1)) {
            ++i;  // the parts of a code that has none here (4:3, say) go with it
        }
        if (value == 7) {
            a = static_cast<std::uint8_t>((a & 0x80) | ((a & 0x07) << 4) | ((a >> 4) & 0x07));
            std::swap(r.foreground, r.background);
            continue;
        }
        const SgrEffect effect = SGR_EFFECT[value];
        a = static_cast<std::uint8_t>((a & effect.keep) | effect.set);
        if ((effect.keep & 0x07) == 0) {
            r.foreground = ATTRIBUTE_COLOUR;
        }
        if ((effect.keep & 0x70) == 0) {
            r.background = ATTRIBUTE_COLOUR;
        }
    }
    std::uint8_t shown = a;
    if (r.foreground != ATTRIBUTE_COLOUR) {
        shown = static_cast<std::uint8_t>((shown & 0xF0) | nearest_power_on_colour(r.foreground));
    }
    if (r.background != ATTRIBUTE_COLOUR) {
        shown = static_cast<std::uint8_t>((shown & 0x8F) | nearest_power_on_colour(r.background, 8) << 4);
    }
    return shown;
}

// Whether a colour sequence holds a code for a colour past the sixteen (38 or 48).
bool sets_extended_colour(const AnsiParser& sequence) {
    for (int i = 1; i <= sequence.parameter_count(); ++i) {
        if (sequence.parameter(i) == 38 || sequence.parameter(i) == 48) {
            return true;
        }
    }
    return false;
}

// A colour sequence applied to `attribute`, the page's or the screen's: the colours past the
// sixteen of today's codes (kept in the renderer, their nearest of the sixteen in the attribute),
// or the sixteen alone.
void colour_sequence(AnsiRenderer& r, const AnsiParser& parsed, std::uint8_t& attribute) {
    if (parsed.extended && (r.colours_set || sets_extended_colour(parsed))) {
        if (!r.colours_set) {
            r.colours_set = true;
            r.base_attribute = attribute;
        }
        attribute = apply_extended_sgr(r, parsed);
    } else {
        apply_sgr(attribute, parsed);
    }
}

// Whether a byte that reaches put_page_char is drawn into the cell at the cursor.
bool draws_glyph(std::uint8_t ch) {
    return ch != 0x00 && ch != TAB && ch != FORM_FEED && ch != BACKSPACE && ch != LINE_FEED && ch != CARRIAGE_RETURN;
}

// The page's colours past the sixteen: from the first code that sets one, every cell written
// takes the renderer's colours beside its attribute.
// The colours stand for the page's held rows, and grow with them.
std::size_t held_colours(const CursorWriter& w) { return static_cast<std::size_t>(w.held_rows) * w.columns * 2; }

void start_cell_colours(AnsiRenderer& r) {
    if (r.cell_colours.empty() && !r.screen_mode) {
        r.cell_colours.assign(held_colours(r.writer), ATTRIBUTE_COLOUR);
    }
}

void colour_cells(AnsiRenderer& r, const std::uint8_t* first_cell, int count) {
    if (r.cell_colours.size() < held_colours(r.writer)) {
        r.cell_colours.resize(held_colours(r.writer), ATTRIBUTE_COLOUR);
    }
    auto at = static_cast<std::size_t>(first_cell - r.writer.first_row) / CELL_BYTES * 2;
    for (int k = 0; k < count; ++k, at += 2) {
        r.cell_colours[at] = r.foreground;
        r.cell_colours[at + 1] = r.background;
    }
}

// The screen's colours past the sixteen: from the first code that sets one, the screen keeps
// each cell's colours, and the writer writes in the renderer's.
void colour_screen(AnsiRenderer& r) {
    if (r.screen.colours == nullptr) {
        r.cell_colours.assign(SCREEN_CELLS * 2, ATTRIBUTE_COLOUR);
        r.screen.colours = r.cell_colours.data();
    }
    r.screen.ink = r.foreground;
    r.screen.paper = r.background;
}

// The parser's events, applied to the page and the cursor.
struct PageWriterEvents {
    CursorWriter& w;
    AnsiRenderer& r;

    // A run of text: sixteen bytes at a time where they and their cells lie in the stretch and
    // the row, each sixteen looked at once for the run's end and drawn, the cells past the end
    // kept; the rest of the run (its end near the row's, or a control byte drawn as a glyph) as
    // any run is drawn.
    const std::uint8_t* text(const std::uint8_t* p, const std::uint8_t* end) {
#if defined(__SSE2__)
        if (r.cell_colours.empty()) {
            const unsigned columns = w.columns;
            unsigned column = w.column;
            const __m128i attributes = _mm_set1_epi8(static_cast<char>(w.attribute));
            while (end - p >= 16 && column + 15 <= columns) {
                const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
                const unsigned below = ansi_parse::bytes_below_space(bytes);
                std::uint8_t* cell = w.row_cells + (column - 1) * CELL_BYTES;
                if (below == 0) {
                    note_drawn_row(w);  // before the stores, which may alias the writer
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(cell), _mm_unpacklo_epi8(bytes, attributes));
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(cell + 16), _mm_unpackhi_epi8(bytes, attributes));
                    p += 16;
                    column += 16;
                    if (column > columns) {
                        wrap_cursor(w);
                        column = 1;
                    }
                    continue;
                }
                const auto count = static_cast<unsigned>(__builtin_ctz(below));
                if (count != 0) {
                    note_drawn_row(w);  // a row on which a sequence follows at once has nothing drawn
                }
                cursor_detail::store_leading_cells(cell, bytes, attributes, count);
                p += count;
                column += count;  // no wrap: the row had room for sixteen
                if (ansi_parse::BYTE_CLASS[*p] != ansi_parse::ByteClass::text) {
                    w.column = static_cast<std::uint16_t>(column);
                    return p;
                }
                break;  // a control byte drawn as a glyph
            }
            w.column = static_cast<std::uint16_t>(column);
            if (p == end || ansi_parse::BYTE_CLASS[*p] != ansi_parse::ByteClass::text) {
                return p;
            }
        }
#endif
        const std::uint8_t* run_end = ansi_parse::text_run_end<PageWriterEvents>(p + 1, end);
        print(p, static_cast<std::size_t>(run_end - p));
        return run_end;
    }

    void print(const std::uint8_t* p, std::size_t length) {
        if (!r.cell_colours.empty()) {
            for (std::size_t k = 0; k < length; ++k) {
                colour_cells(r, cursor_cell(w), 1);
                put_cursor_character(w, p[k]);
            }
            return;
        }
        put_cursor_run(w, p, length);
    }

    // put_page_char, the cell it writes given the renderer's colours.
    void page_char(std::uint8_t ch) {
        if (r.cell_colours.empty()) {
            put_page_char(w, ch);
        } else if (ch == BACKSPACE) {
            const bool moves = w.column > 1;
            put_page_char(w, ch);
            if (moves) {
                colour_cells(r, cursor_cell(w), 1);
            }
        } else {
            if (draws_glyph(ch)) {
                colour_cells(r, cursor_cell(w), 1);
            }
            put_page_char(w, ch);
        }
    }

    void execute(std::uint8_t control) {
        if (control == TAB) {
            tab(w);
        } else {
            page_char(control);
        }
    }

    // A carriage return and a line feed.
    void line_break() {
        w.column = 1;
        cursor_line_down(w);
    }

    // ESC and any byte but '[': the ESC is dropped and the byte is drawn as in text, except that
    // a tab does nothing.
    void escape(std::uint8_t byte) { page_char(byte); }

    // Colour changes are most of the sequences art holds: one whose effect the memo holds is
    // applied here, in the parser's loop; every other sequence goes to the dispatch. Once a file
    // has set a colour past the sixteen, each colour code may change those too: none is taken
    // from the memo.
    // The cursor moves (up, down, forward and back, `n` rows or columns) are as quick to make
    // there, from the count the memo holds.
    [[gnu::always_inline]] bool memoised(const SequenceMemo& slot, std::uint8_t final_byte) {
        if (final_byte == 'm') {
            if (slot.effect == 0 || r.colours_set) {
                return false;
            }
            w.attribute = with_memoised_effect(w.attribute, slot.effect);
            return true;
        }
        return cursor_move(slot.parameters[0] == 0 ? 1 : slot.parameters[0], final_byte);
    }

    // ESC [ n A, B, C or D: the cursor n rows up or down, n columns forward or back, held to the
    // page; false for any other final byte.
    [[gnu::always_inline]] bool cursor_move(std::uint16_t n, std::uint8_t final_byte) {
        if (final_byte == 'C') {
            w.column = static_cast<std::uint16_t>(std::min<unsigned>(w.column + n, w.columns));
        } else if (final_byte == 'D') {
            w.column = w.column > n ? static_cast<std::uint16_t>(w.column - n) : 1;
        } else if (final_byte == 'A') {
            cursor_to_row(w, w.row > n ? w.row - n : 1);
        } else if (final_byte == 'B') {
            cursor_to_row(w, std::min<CursorRow>(w.row + n, last_cursor_row(w)));
        } else {
            return false;
        }
        return true;
    }

    [[gnu::noinline]] void sequence(const AnsiParser& parsed, std::uint8_t final_byte) {
        if (final_byte == 'm') {
            colour_sequence(r, parsed, w.attribute);
            if (r.foreground != ATTRIBUTE_COLOUR || r.background != ATTRIBUTE_COLOUR) {
                start_cell_colours(r);
            }
            return;
        }
        if (cursor_move(count_parameter(parsed), final_byte)) {
            return;
        }
        switch (final_byte) {
        case 'H':
        case 'f':
            cursor_position(w, parsed);
            break;
        case 'J':
            if (!r.cell_colours.empty() && parsed.parameter(1) == 0) {
                colour_cells(r, cursor_cell(w), w.columns + 1 - w.column);
            }
            erase_display(w, parsed);
            if (!r.cell_colours.empty() && (parsed.parameter(1) == 1 || parsed.parameter(1) == 2)) {
                std::fill(r.cell_colours.begin(), r.cell_colours.end(), ATTRIBUTE_COLOUR);
            }
            break;
        case 'K':
            if (!r.cell_colours.empty()) {
                colour_cells(r, cursor_cell(w), w.columns + 1 - w.column);
            }
            clear_to_row_end(w);
            break;
        case 's':
            w.saved_column = w.column;
            w.saved_row = w.row;
            break;
        case 'u':
            w.column = w.saved_column;
            cursor_to_row(w, w.saved_row);
            break;
        default:
            break;
        }
    }
};

// A count parameter of a screen's sequence: parameter i, or 1 where it is 0.
int screen_count(const AnsiParser& sequence, int i = 1) {
    const int value = sequence.parameter(i);
    return value == 0 ? 1 : value;
}

// ESC [ ... h and l: the modes a screen keeps; the others are ignored.
void set_screen_modes(ScreenWriter& s, const AnsiParser& parsed, bool on) {
    for (int i = 1; i <= parsed.parameter_count(); ++i) {
        const int mode = parsed.parameter(i);
        if (parsed.marker == 0) {
            if (mode == 4) {
                s.insert = on;
            }
        } else if (parsed.marker == '?') {
            switch (mode) {
            case 7:
                s.autowrap = on;
                break;
            case 25:
                s.cursor_shown = on;
                break;
            case 69:
                enable_screen_margins(s, on);
                break;
            default:
                break;
            }
        }
    }
}

// The parser's events, read as a BBS terminal reads them, applied to its screen.
struct ScreenWriterEvents {
    static constexpr bool SCREEN = true;
    ScreenWriter& s;
    AnsiRenderer& r;

    void print(const std::uint8_t* p, std::size_t length) { put_screen_characters(s, p, length); }

    void execute(std::uint8_t control) {
        switch (control) {
        case BACKSPACE:
            screen_backspace(s);
            break;
        case TAB:
            screen_tab(s, 1);
            break;
        case LINE_FEED:
            screen_line_feed(s);
            break;
        case CARRIAGE_RETURN:
            screen_carriage_return(s);
            break;
        case FORM_FEED:
            erase_screen(s, 2);  // a BBS's clear screen for callers without ANSI: as ESC [ 2 J
            break;
        default:
            break;  // BEL rings
        }
    }

    void line_break() {
        screen_carriage_return(s);
        screen_line_feed(s);
    }

    void escape(std::uint8_t byte) {
        switch (byte) {
        case '7':
            save_screen_cursor(s);
            break;
        case '8':
            restore_screen_cursor_and_attribute(s);
            break;
        case 'D':
            screen_line_feed(s);
            break;
        case 'E':
            line_break();
            break;
        case 'M':
            screen_reverse_line_feed(s);
            break;
        case 'H':
            set_screen_tab_stop(s);
            break;
        case 'c':
            reset_screen(s);
            r.foreground = ATTRIBUTE_COLOUR;
            r.background = ATTRIBUTE_COLOUR;
            r.colours_set = false;
            break;
        default:
            break;
        }
    }

    void sequence(const AnsiParser& parsed, std::uint8_t final_byte) {
        if (parsed.intermediate != 0) {
            return;  // a font's selection, a cursor's shape and the like: nothing on the screen
        }
        if (parsed.marker != 0) {
            if (final_byte == 'h' || final_byte == 'l') {
                set_screen_modes(s, parsed, final_byte == 'h');
            }
            return;
        }
        const int n = screen_count(parsed);
        switch (final_byte) {
        case 'm':
            colour_sequence(r, parsed, s.attribute);
            if (r.colours_set) {
                colour_screen(r);
            }
            break;
        case 'A':
            screen_cursor_up(s, n);
            break;
        case 'B':
        case 'e':
            screen_cursor_down(s, n);
            break;
        case 'C':
        case 'a':
            screen_cursor_forward(s, n);
            break;
        case 'D':
            screen_cursor_back(s, n);
            break;
        case 'E':
            screen_cursor_down(s, n);
            screen_carriage_return(s);
            break;
        case 'F':
            screen_cursor_up(s, n);
            screen_carriage_return(s);
            break;
        case 'G':
        case '`':
            screen_cursor_to(s, n, s.row);
            break;
        case 'd':
            screen_cursor_to(s, s.column, n);
            break;
        case 'H':
        case 'f':
            screen_cursor_to(s, screen_count(parsed, 2), n);
            break;
        case 'I':
            screen_tab(s, n);
            break;
        case 'Z':
            screen_back_tab(s, n);
            break;
        case 'J':
            erase_screen(s, parsed.parameter(1));
            break;
        case 'K':
            erase_screen_line(s, parsed.parameter(1));
            break;
        case 'X':
            erase_screen_characters(s, n);
            break;
        case '@':
            insert_screen_characters(s, n);
            break;
        case 'P':
            delete_screen_characters(s, n);
            break;
        case 'L':
            insert_screen_lines(s, n);
            break;
        case 'M':
            delete_screen_lines(s, n);
            break;
        case 'S':
            scroll_screen_up(s, n);
            break;
        case 'T':
            scroll_screen_down(s, n);
            break;
        case 'b':
            repeat_screen_character(s, n);
            break;
        case 'g':
            if (parsed.parameter(1) == 0 || parsed.parameter(1) == 3) {
                clear_screen_tab_stops(s, parsed.parameter(1) == 3);
            }
            break;
        case 'h':
        case 'l':
            set_screen_modes(s, parsed, final_byte == 'h');
            break;
        case 'r':
            set_screen_region(s, parsed.parameter(1), parsed.parameter(2));
            break;
        case 's':
            if (s.margins_enabled) {
                set_screen_margins(s, parsed.parameter(1), parsed.parameter(2));
            } else {
                save_screen_cursor(s);
            }
            break;
        case 'u':
            restore_screen_cursor(s);
            break;
        default:
            break;
        }
    }
};

}  // namespace


namespace {

void begin_codes(AnsiRenderer& renderer, AnsiCodes codes) {
    reset_ansi_parser(renderer.parser);
    renderer.parser.extended = codes == AnsiCodes::extended;
    renderer.position = 0;
    renderer.block_ended = false;
    renderer.foreground = ATTRIBUTE_COLOUR;
    renderer.background = ATTRIBUTE_COLOUR;
    renderer.colours_set = false;
    renderer.cell_colours.clear();
}

}  // namespace

void begin_ansi_render(AnsiRenderer& renderer, CellPage& page, AnsiCodes codes) {
    begin_codes(renderer, codes);
    renderer.screen_mode = false;
    begin_cursor(renderer.writer, page, NORMAL_ATTRIBUTE);
}

void begin_ansi_screen(AnsiRenderer& renderer, CellPage& screen, AnsiCodes codes) {
    begin_codes(renderer, codes);
    begin_screen(renderer.screen, screen);
    renderer.screen_mode = true;
}

void interpret_ansi_block(AnsiRenderer& renderer, const std::uint8_t* bytes, std::size_t count) {
    if (count == 0) {
        return;
    }
    const auto* mark = static_cast<const std::uint8_t*>(std::memchr(bytes, END_OF_FILE_MARK, count));
    const std::size_t taken = mark != nullptr ? static_cast<std::size_t>(mark - bytes) : count;
    if (renderer.screen_mode) {
        ScreenWriterEvents events{renderer.screen, renderer};
        parse_ansi(renderer.parser, bytes, taken, events);
        return;
    }
    PageWriterEvents events{renderer.writer, renderer};
    parse_ansi(renderer.parser, bytes, taken, events);
}

void finish_ansi_block(AnsiRenderer& renderer) {
    renderer.writer.rows_used = std::max(renderer.writer.rows_used, renderer.writer.row);
}

void interpret_ansi_bytes(AnsiRenderer& renderer, const std::uint8_t* bytes, std::size_t count) {
    while (count > 0) {
        const std::size_t block_left = ART_BLOCK_BYTES - static_cast<std::size_t>(renderer.position % ART_BLOCK_BYTES);
        const std::size_t taken = std::min(count, block_left);
        if (!renderer.block_ended) {
            const auto* mark = static_cast<const std::uint8_t*>(std::memchr(bytes, END_OF_FILE_MARK, taken));
            interpret_ansi_block(renderer, bytes, taken);
            renderer.block_ended = mark != nullptr;
        }
        bytes += taken;
        count -= taken;
        renderer.position += taken;
        if (taken == block_left) {
            renderer.block_ended = false;
        }
    }
}
