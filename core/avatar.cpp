// Avatar/0 (.AVT): text with ^L (clear the screen, attribute 3), ^Y c n (c repeated n times) and
// the ^V commands: ^V^A a attribute, ^V^B blink, ^V^C..^V^F cursor up, down, left, right, ^V^G
// clear to the end of the row, ^V^H r c cursor position, and ^V^Y n pattern count. The other
// ^V commands of the extended level (insert, scroll and area commands) are passed over with
// their parameters.
#include <algorithm>
#include <array>

#include "core/cursor_writer.h"
#include "core/loaders.h"
#include "core/screen_cell.h"

namespace {

constexpr std::uint8_t CLEAR = 0x0C;
constexpr std::uint8_t REPEAT = 0x19;
constexpr std::uint8_t COMMAND = 0x16;
constexpr std::uint8_t CLEAR_ATTRIBUTE = 0x03;
constexpr std::uint8_t ATTRIBUTE_MASK = 0x7F;
constexpr std::uint8_t BLINK = 0x80;

// ^V command bytes.
constexpr std::uint8_t SET_ATTRIBUTE = 0x01;
constexpr std::uint8_t BLINK_ON = 0x02;
constexpr std::uint8_t CURSOR_UP = 0x03;
constexpr std::uint8_t CURSOR_DOWN = 0x04;
constexpr std::uint8_t CURSOR_LEFT = 0x05;
constexpr std::uint8_t CURSOR_RIGHT = 0x06;
constexpr std::uint8_t CLEAR_TO_END = 0x07;
constexpr std::uint8_t CURSOR_POSITION = 0x08;
constexpr std::uint8_t SCROLL_UP = 0x0A;
constexpr std::uint8_t SCROLL_DOWN = 0x0B;
constexpr std::uint8_t CLEAR_AREA = 0x0C;
constexpr std::uint8_t INITIALISE_AREA = 0x0D;
constexpr std::uint8_t REPEAT_PATTERN = 0x19;

void skip_bytes(ArtReader& reader, int count) {
    for (int i = 0; i < count; ++i) {
        reader.next_byte();
    }
}

void repeat_pattern(ArtReader& reader, CursorWriter& cursor) {
    const int length = reader.next_byte();
    if (length < 0) {
        return;
    }
    std::array<std::uint8_t, 256> pattern{};
    const std::size_t got = reader.read(pattern.data(), static_cast<std::size_t>(length));
    const int count = reader.next_byte();
    for (int n = 0; n < count; ++n) {
        for (std::size_t i = 0; i < got; ++i) {
            put_bbs_byte(cursor, pattern[i]);
        }
    }
}

void command(ArtReader& reader, CursorWriter& cursor) {
    const int code = reader.next_byte();
    switch (code) {
    case SET_ATTRIBUTE: {
        const int attribute = reader.next_byte();
        if (attribute >= 0) {
            cursor.attribute = static_cast<std::uint8_t>(attribute & ATTRIBUTE_MASK);
        }
        return;
    }
    case BLINK_ON:
        cursor.attribute = static_cast<std::uint8_t>(cursor.attribute | BLINK);
        return;
    case CURSOR_UP:
        move_cursor(cursor, cursor.column, cursor.row - 1);
        return;
    case CURSOR_DOWN:
        move_cursor(cursor, cursor.column, cursor.row + 1);
        return;
    case CURSOR_LEFT:
        move_cursor(cursor, cursor.column - 1, cursor.row);
        return;
    case CURSOR_RIGHT:
        move_cursor(cursor, cursor.column + 1, cursor.row);
        return;
    case CLEAR_TO_END:
        clear_bbs_row_end(cursor);
        return;
    case CURSOR_POSITION: {
        const int row = reader.next_byte();
        const int column = reader.next_byte();
        if (column >= 0) {
            move_cursor(cursor, column, row);
        }
        return;
    }
    case SCROLL_UP:
    case SCROLL_DOWN:
        skip_bytes(reader, 5);  // lines and the area's corners
        return;
    case CLEAR_AREA:
        skip_bytes(reader, 3);  // attribute, lines, columns
        return;
    case INITIALISE_AREA:
        skip_bytes(reader, 4);  // attribute, character, lines, columns
        return;
    case REPEAT_PATTERN:
        repeat_pattern(reader, cursor);
        return;
    default:
        return;  // insert mode, delete character and unknown commands: nothing to draw
    }
}

}  // namespace

void load_avatar(ArtReader& reader, Art& art) {
    CursorWriter cursor;
    begin_bbs_text(cursor, art);
    for (int byte = next_bbs_text_byte(reader); byte >= 0; byte = next_bbs_text_byte(reader)) {
        switch (byte) {
        case CLEAR:
            clear_bbs_page(cursor);
            cursor.attribute = CLEAR_ATTRIBUTE;
            break;
        case REPEAT: {
            const int character = reader.next_byte();
            const int count = reader.next_byte();
            for (int n = 0; n < count; ++n) {
                put_bbs_byte(cursor, static_cast<std::uint8_t>(character));
            }
            break;
        }
        case COMMAND:
            command(reader, cursor);
            break;
        default:
            put_bbs_byte(cursor, static_cast<std::uint8_t>(byte));
        }
    }
    end_bbs_text(cursor, art);
}
