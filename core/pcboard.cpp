// PCBoard (.PCB): text as a BBS sends it, with @-codes: @Xbf sets the attribute from two hex
// digits (background, foreground), @CLS@ clears the screen, @POS:n@ moves to column n and
// @CLREOL@ clears to the end of the row. An @ that begins none of them is text.
#include <array>
#include <cstring>
#include <string_view>

#include "core/cursor_writer.h"
#include "core/loaders.h"
#include "core/screen_cell.h"

namespace {

constexpr std::size_t LONGEST_CODE = 10;  // the bytes after "@" that a code can take: "POS:NNNNN@"

int hex_digit(int byte) {
    if (byte >= '0' && byte <= '9') return byte - '0';
    if (byte >= 'A' && byte <= 'F') return byte - 'A' + 10;
    if (byte >= 'a' && byte <= 'f') return byte - 'a' + 10;
    return -1;
}

bool starts_with(const std::uint8_t* bytes, std::size_t length, std::string_view text) {
    return length >= text.size() && std::memcmp(bytes, text.data(), text.size()) == 0;
}

// After an "@": acts on the code that follows and returns the bytes it took, or 0 when none does.
std::size_t take_code(CursorWriter& cursor, const std::uint8_t* after, std::size_t length) {
    if (length >= 3 && (after[0] == 'X' || after[0] == 'x')) {
        const int background = hex_digit(after[1]);
        const int foreground = hex_digit(after[2]);
        if (background >= 0 && foreground >= 0) {
            cursor.attribute = static_cast<std::uint8_t>(background << 4 | foreground);
            return 3;
        }
        return 0;
    }
    if (starts_with(after, length, "CLS@")) {
        clear_bbs_page(cursor);
        return 4;
    }
    if (starts_with(after, length, "CLREOL@")) {
        clear_bbs_row_end(cursor);
        return 7;
    }
    if (starts_with(after, length, "POS:")) {
        int column = 0;
        std::size_t i = 4;
        for (; i < length && after[i] >= '0' && after[i] <= '9'; ++i) {
            column = column * 10 + (after[i] - '0');
        }
        if (i == 4 || i >= length || after[i] != '@') {
            return 0;
        }
        move_cursor(cursor, column, cursor.row);
        return i + 1;
    }
    return 0;
}

}  // namespace

void load_pcboard(ArtReader& reader, Art& art) {
    CursorWriter cursor;
    begin_bbs_text(cursor, art);
    for (int byte = next_bbs_text_byte(reader); byte >= 0; byte = next_bbs_text_byte(reader)) {
        if (byte != '@') {
            put_bbs_byte(cursor, static_cast<std::uint8_t>(byte));
            continue;
        }
        // Look ahead for a code; when there is none, the "@" is text and the bytes after it are
        // read again.
        const std::uint64_t after_at = reader.position();
        std::array<std::uint8_t, LONGEST_CODE> after{};
        const std::size_t length = reader.read(after.data(), after.size());
        const std::size_t taken = take_code(cursor, after.data(), length);
        reader.seek(after_at + taken);
        if (taken == 0) {
            put_bbs_character(cursor, '@');
        }
    }
    end_bbs_text(cursor, art);
}
