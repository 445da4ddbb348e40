#include "viewer/ansi_interpreter.h"

#include <algorithm>
#include <cstring>

#include "platform/console.h"
#include "platform/dos_files.h"
#include "platform/program_exit.h"
#include "platform/screen_cell.h"

namespace {

constexpr std::uint8_t ESCAPE = 0x1B;
constexpr std::uint8_t END_OF_FILE_MARK = 0x1A;
constexpr std::uint8_t TAB = 0x09;
constexpr std::uint8_t BACKSPACE = 0x08;
constexpr std::uint8_t LINE_FEED = 0x0A;
constexpr std::uint8_t CARRIAGE_RETURN = 0x0D;
constexpr std::uint8_t OPEN_BRACKET = 0x5B;
constexpr std::uint8_t SEPARATOR = 0x3B;
constexpr std::uint16_t LAST_TAB_STOP = 72;
constexpr std::uint16_t TAB_WIDTH = 8;
constexpr std::uint8_t OVERFLOW_PARAMETER = ANSI_MAX_PARAMETERS + 1;

// ANSI colour order to the PC's colour numbers.
constexpr std::array<std::uint8_t, 8> ANSI_TO_PC_COLOUR = {0, 4, 2, 6, 1, 5, 3, 7};

// What each colour value does to text_attribute, as bits kept and bits set; 7 (negative image)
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

// Bytes of text that are simply drawn: everything but the control bytes the text state acts on.
constexpr std::array<bool, 256> make_plain_table() {
    std::array<bool, 256> plain{};
    for (auto& entry : plain) {
        entry = true;
    }
    for (std::uint8_t control : {0x00, 0x08, 0x09, 0x0A, 0x0C, 0x0D, 0x1A, 0x1B}) {
        plain[control] = false;
    }
    return plain;
}
constexpr std::array<bool, 256> PLAIN_BYTE = make_plain_table();

std::uint16_t last_row(const AnsiRenderer& r) {
    return static_cast<std::uint16_t>(r.limit - 1);
}

void move_to_row(AnsiRenderer& r, std::uint16_t row) {
    r.row = row;
    r.row_cells = page_row(r.page, row);
}

std::uint8_t* cursor_cell(const AnsiRenderer& r) {
    return r.row_cells + (r.column - 1) * CELL_BYTES;
}

// Cells from the cursor's column to column 80 become spaces in text_attribute.
void erase_to_end_of_row(const AnsiRenderer& r) {
    std::uint8_t* cell = cursor_cell(r);
    for (std::uint16_t column = r.column; column <= SCREEN_COLUMNS; ++column, cell += CELL_BYTES) {
        cell[0] = BLANK_CHARACTER;
        cell[1] = text_attribute;
    }
}

void clear_whole_page(const AnsiRenderer& r) {
    for (int row = 1; row <= r.limit; ++row) {
        clear_page_row(r.page, row);
    }
}

// Column 81 continues at column 1 of the next row; the cursor never goes below row limit - 1.
void wrap_after_last_column(AnsiRenderer& r) {
    r.column = 1;
    const auto next = static_cast<std::uint16_t>(r.row + 1);
    move_to_row(r, next == r.limit ? last_row(r) : next);
}

void put_page_char(AnsiRenderer& r, std::uint8_t ch) {
    switch (ch) {
    case 0x00:
    case TAB:
    case 0x0C:
        return;
    case BACKSPACE:
        if (r.column > 1) {
            --r.column;
            std::uint8_t* cell = cursor_cell(r);
            cell[0] = BLANK_CHARACTER;
            cell[1] = text_attribute;
        }
        return;
    case LINE_FEED:
        if (r.row < last_row(r)) {
            move_to_row(r, static_cast<std::uint16_t>(r.row + 1));
        }
        return;
    case CARRIAGE_RETURN:
        r.column = 1;
        return;
    default: {
        std::uint8_t* cell = cursor_cell(r);
        cell[0] = ch;
        cell[1] = text_attribute;
        if (++r.column > SCREEN_COLUMNS) {
            wrap_after_last_column(r);
        }
    }
    }
}

void tab(AnsiRenderer& r) {
    if (r.column < LAST_TAB_STOP) {
        r.column = static_cast<std::uint16_t>((r.column / TAB_WIDTH + 1) * TAB_WIDTH);
    }
}

// Parameter number i (from 1) of the sequence just ended; 0 when it was not given.
std::uint8_t parameter(const AnsiRenderer& r, int i) {
    return r.parameters[static_cast<std::size_t>(i - 1)];
}

// A count parameter: p1, or 1 where p1 is 0.
std::uint16_t count_parameter(const AnsiRenderer& r) {
    const std::uint8_t p1 = parameter(r, 1);
    return p1 == 0 ? 1 : p1;
}

void cursor_position(AnsiRenderer& r) {
    const std::uint16_t row = parameter(r, 1) == 0 ? 1 : parameter(r, 1);
    const std::uint16_t column = parameter(r, 2) == 0 ? 1 : parameter(r, 2);
    r.column = std::min<std::uint16_t>(column, SCREEN_COLUMNS);
    move_to_row(r, std::min(row, last_row(r)));
}

void erase_display(AnsiRenderer& r) {
    switch (parameter(r, 1)) {
    case 0:
        erase_to_end_of_row(r);
        break;
    case 1:
    case 2:
        clear_whole_page(r);
        r.column = 1;
        move_to_row(r, 1);
        break;
    default:
        break;
    }
}

// Acts on the final byte of a sequence; false when the byte is not a final byte.
bool finish_sequence(AnsiRenderer& r, std::uint8_t final_byte) {
    const std::uint16_t n = count_parameter(r);
    switch (final_byte) {
    case 'A':
        move_to_row(r, r.row > n ? static_cast<std::uint16_t>(r.row - n) : 1);
        return true;
    case 'B':
        move_to_row(r, static_cast<std::uint16_t>(std::min<unsigned>(r.row + n, last_row(r))));
        return true;
    case 'C':
        r.column = static_cast<std::uint16_t>(std::min<unsigned>(r.column + n, SCREEN_COLUMNS));
        return true;
    case 'D':
        r.column = r.column > n ? static_cast<std::uint16_t>(r.column - n) : 1;
        return true;
    case 'H':
    case 'f':
        cursor_position(r);
        return true;
    case 'J':
        erase_display(r);
        return true;
    case 'K':
        erase_to_end_of_row(r);
        return true;
    case 'm':
        apply_sgr(r);
        return true;
    case 's':
        r.saved_column = r.column;
        r.saved_row = r.row;
        return true;
    case 'u':
        r.column = r.saved_column;
        move_to_row(r, r.saved_row);
        return true;
    default:
        return false;
    }
}

// Past the words of eight bytes from p on that hold no byte below 20h: all of them are plain, as
// every byte the text state acts on lies below 20h.
const std::uint8_t* skip_plain_words(const std::uint8_t* p, const std::uint8_t* end) {
    constexpr std::uint64_t ONES = 0x0101010101010101u;
    while (end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        if (((word - ONES * 0x20) & ~word & (ONES * 0x80)) != 0) {
            break;  // some byte is below 20h
        }
        p += 8;
    }
    return p;
}

// The end of a run of NUL bytes, eight at a time where it can.
const std::uint8_t* skip_nul_run(const std::uint8_t* p, const std::uint8_t* end) {
    while (end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        if (word != 0) {
            break;
        }
        p += 8;
    }
    while (p < end && *p == 0x00) {
        ++p;
    }
    return p;
}

void start_sequence(AnsiRenderer& r) {
    r.parameters.fill(0);
    r.parameter_number = 1;
}

const std::uint8_t* interpret_sequence(AnsiRenderer& r, const std::uint8_t* p, const std::uint8_t* end);

// State 0 over a stretch of bytes; returns where it stopped (at the end, after an ESC, or inside a
// sequence that the stretch ends in).
const std::uint8_t* interpret_text(AnsiRenderer& r, const std::uint8_t* p, const std::uint8_t* end) {
    while (p < end) {
        if (PLAIN_BYTE[*p]) {
            // A run of printable bytes goes straight into the cursor's row, as much of it at a time
            // as the row has room for. The column is counted in a local: the cell stores may alias
            // the renderer, and a count kept there would be reloaded after each of them.
            const std::uint8_t attribute = text_attribute;
            const std::uint8_t* run_end = skip_plain_words(p + 1, end);
            while (run_end < end && PLAIN_BYTE[*run_end]) {
                ++run_end;
            }
            unsigned column = r.column;
            while (p < run_end) {
                const auto count = std::min<std::size_t>(SCREEN_COLUMNS + 1 - column, static_cast<std::size_t>(run_end - p));
                std::uint8_t* cell = r.row_cells + (column - 1) * CELL_BYTES;
                for (std::size_t i = 0; i < count; ++i) {
                    const auto word = static_cast<std::uint16_t>(p[i] | attribute << 8);
                    std::memcpy(cell + i * CELL_BYTES, &word, sizeof word);
                }
                p += count;
                column += static_cast<unsigned>(count);
                if (column > SCREEN_COLUMNS) {
                    wrap_after_last_column(r);
                    column = 1;
                }
            }
            r.column = static_cast<std::uint16_t>(column);
            continue;
        }
        if (*p == 0x00) {
            p = skip_nul_run(p, end);  // NUL does nothing; sparse or padded files are full of it
            continue;
        }
        const std::uint8_t byte = *p++;
        if (byte == ESCAPE) {
            if (p == end || *p != OPEN_BRACKET) {
                r.state = AnsiState::escape;
                return p;
            }
            // ESC [ inside the stretch: the sequence is read here, without a detour through the
            // state dispatch of interpret_ansi_block.
            start_sequence(r);
            r.state = AnsiState::sequence;
            p = interpret_sequence(r, p + 1, end);
            if (r.state != AnsiState::text) {
                return p;  // the stretch ends inside the sequence
            }
            continue;
        }
        if (byte == TAB) {
            tab(r);
        } else {
            put_page_char(r, byte);
        }
    }
    return p;
}

// State 1: the byte after an ESC.
const std::uint8_t* interpret_escape(AnsiRenderer& r, const std::uint8_t* p) {
    const std::uint8_t byte = *p++;
    if (byte == OPEN_BRACKET) {
        start_sequence(r);
        r.state = AnsiState::sequence;
    } else {
        put_page_char(r, byte);
        r.state = AnsiState::text;
    }
    return p;
}

// State 2: parameters up to the final byte; returns where it stopped. The parameter being read
// is kept in a local and stored when the sequence ends or the stretch does.
const std::uint8_t* interpret_sequence(AnsiRenderer& r, const std::uint8_t* p, const std::uint8_t* end) {
    std::uint8_t number = r.parameter_number;
    std::uint8_t value = number <= ANSI_MAX_PARAMETERS ? r.parameters[number - 1] : 0;
    const auto store = [&] {
        if (number <= ANSI_MAX_PARAMETERS) {
            r.parameters[number - 1] = value;
        }
        r.parameter_number = number;
    };
    while (p < end) {
        const std::uint8_t byte = *p++;
        const auto digit = static_cast<std::uint8_t>(byte - '0');
        if (digit <= 9) {
            value = static_cast<std::uint8_t>(value * 10 + digit);
            continue;
        }
        if (byte == SEPARATOR) {
            if (number <= ANSI_MAX_PARAMETERS) {
                r.parameters[number - 1] = value;
            }
            if (number < OVERFLOW_PARAMETER) {
                ++number;
            }
            value = 0;
            continue;
        }
        store();
        if (finish_sequence(r, byte)) {
            r.state = AnsiState::text;
            return p;
        }
    }
    store();
    return p;
}

}  // namespace

void apply_sgr(const AnsiRenderer& r) {
    const int count = std::min<int>(r.parameter_number, ANSI_MAX_PARAMETERS);
    std::uint8_t a = text_attribute;
    for (int i = 1; i <= count; ++i) {
        const std::uint8_t value = parameter(r, i);
        if (value == 7) {
            a = static_cast<std::uint8_t>((a & 0x80) | ((a & 0x07) << 4) | ((a >> 4) & 0x07));
        } else {
            const SgrEffect effect = SGR_EFFECT[value];
            a = static_cast<std::uint8_t>((a & effect.keep) | effect.set);
        }
    }
    text_attribute = a;
}

void begin_ansi_render(AnsiRenderer& renderer, PageRef page, std::uint16_t limit) {
    renderer = AnsiRenderer{};
    renderer.page = page;
    renderer.limit = std::clamp<std::uint16_t>(limit, 2, PAGE_ROWS);
    clear_whole_page(renderer);
    text_attribute = NORMAL_ATTRIBUTE;
    move_to_row(renderer, 1);
}

void interpret_ansi_block(AnsiRenderer& renderer, const std::uint8_t* bytes, std::size_t count) {
    if (count == 0) {
        return;
    }
    const auto* mark = static_cast<const std::uint8_t*>(std::memchr(bytes, END_OF_FILE_MARK, count));
    const std::uint8_t* end = mark != nullptr ? mark : bytes + count;
    const std::uint8_t* p = bytes;
    while (p < end) {
        switch (renderer.state) {
        case AnsiState::text:
            p = interpret_text(renderer, p, end);
            break;
        case AnsiState::escape:
            p = interpret_escape(renderer, p);
            break;
        case AnsiState::sequence:
            p = interpret_sequence(renderer, p, end);
            break;
        }
    }
}

void finish_ansi_block(AnsiRenderer& renderer) {
    renderer.rows_used = std::max(renderer.rows_used, renderer.row);
}

void render_ansi_file(std::string_view name, PageRef page, std::uint16_t limit, std::uint16_t& rows_used) {
    const FileHandle handle = file_open(name);
    io_failure_stop("open", name);

    AnsiRenderer renderer;
    begin_ansi_render(renderer, page, limit);
    rows_used = renderer.rows_used;

    std::array<std::uint8_t, ANSI_BLOCK_BYTES> block;
    bool more = true;
    while (more) {
        const std::uint16_t delivered = file_read(handle, block.data(), ANSI_BLOCK_BYTES);
        io_failure_stop("read", name);
        interpret_ansi_block(renderer, block.data(), delivered);
        finish_ansi_block(renderer);
        rows_used = renderer.rows_used;
        const bool at_end = file_at_end(handle);
        io_failure_stop("read", name);
        more = !at_end && delivered == ANSI_BLOCK_BYTES;
    }

    file_close(handle);
    io_failure_stop("close", name);
}
