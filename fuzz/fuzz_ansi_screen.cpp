// Any bytes through the ANSI interpreter's screen mode, as a file is played onto an 80x25 screen
// that scrolls: whole and in pieces of 1 to 1021 bytes cut anywhere (a 1Ah skipping the rest of
// its 4096-byte block either way), with the cursor on the screen after every piece; both must give
// the same screen, cursor, colour and rows scrolled off.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "core/ansi_interpreter.h"
#include "core/cell_page.h"
#include "core/screen_cell.h"
#include "fuzz/fuzz_check.h"

namespace {

// The lengths the second playing cuts the bytes into, in turn.
constexpr std::size_t PIECES[] = {1, 5, 61, 2, 509, 3, 1021, 7};

FUZZ_UNTRACED void check_screen_cursor(const AnsiRenderer& renderer) {
    const ScreenWriter& s = renderer.screen;
    FUZZ_CHECK(s.column >= 1 && s.column <= SCREEN_COLUMNS);
    FUZZ_CHECK(s.row >= 1 && s.row <= SCREEN_ROWS);
    FUZZ_CHECK(s.top >= 1 && s.top < s.bottom && s.bottom <= SCREEN_ROWS);
    FUZZ_CHECK(s.left >= 1 && s.left < s.right && s.right <= SCREEN_COLUMNS);
}

FUZZ_UNTRACED void check_screen(const std::uint8_t* data, std::size_t size) {
    CellPage whole_screen(SCREEN_ROWS);
    AnsiRenderer whole;
    begin_ansi_screen(whole, whole_screen);
    interpret_ansi_bytes(whole, data, size);
    check_screen_cursor(whole);

    CellPage cut_screen(SCREEN_ROWS);
    AnsiRenderer cut;
    begin_ansi_screen(cut, cut_screen);
    std::size_t piece = 0;
    for (std::size_t i = 0; i < size; piece = (piece + 1) % std::size(PIECES)) {
        const std::size_t length = std::min(PIECES[piece], size - i);
        interpret_ansi_bytes(cut, data + i, length);
        check_screen_cursor(cut);
        i += length;
    }
    FUZZ_CHECK(std::ranges::equal(whole_screen.bytes(), cut_screen.bytes()));
    FUZZ_CHECK(whole.screen.column == cut.screen.column && whole.screen.row == cut.screen.row);
    FUZZ_CHECK(whole.screen.attribute == cut.screen.attribute && whole.screen.rows_scrolled == cut.screen.rows_scrolled);
    FUZZ_CHECK(whole.screen.cursor_shown == cut.screen.cursor_shown);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    check_screen(data, size);
    return 0;
}
