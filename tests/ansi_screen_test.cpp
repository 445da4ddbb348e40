// The interpreter's screen mode: the 80x25 screen of a terminal the file arrives on, fed any
// number of bytes at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/ansi_interpreter.h"
#include "core/art_reader.h"
#include "core/cell_page.h"
#include "core/screen_cell.h"
#include "page_cells.h"
#include "test_support.h"

namespace {

using test_support::Cells;
using test_support::repeat;

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// The lines "Line 01" to "Line NN", separated by line breaks (none after the last).
std::string numbered_lines(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) {
        text += (i > 1 ? "\r\n" : "") + std::string("Line ") + (i < 10 ? "0" : "") + std::to_string(i);
    }
    return text;
}

struct Screen {
    CellPage cells{SCREEN_ROWS};
    AnsiRenderer renderer;

    Screen() { begin_ansi_screen(renderer, cells); }
    // Feeds the bytes `step` at a time.
    void feed(std::span<const std::uint8_t> bytes, std::size_t step) {
        for (std::size_t at = 0; at < bytes.size(); at += step) {
            interpret_ansi_bytes(renderer, bytes.data() + at, std::min(step, bytes.size() - at));
        }
    }
    const ScreenWriter& writer() const { return renderer.screen; }
};

struct ScreenCase {
    const char* name;
    std::string text;
    std::vector<Cells> cells;
    int column;
    int row;
    std::uint32_t scrolled;
};

const ScreenCase CASES[] = {
    {.name = "thirty lines scroll five rows", .text = numbered_lines(30),
     .cells = {{1, 1, "Line 06", 0x07}, {24, 1, "Line 29", 0x07}, {25, 1, "Line 30 ", 0x07}},
     .column = 8, .row = 25, .scrolled = 5},
    {.name = "twenty-five lines fill the screen", .text = numbered_lines(25),
     .cells = {{1, 1, "Line 01", 0x07}, {25, 1, "Line 25", 0x07}}, .column = 8, .row = 25, .scrolled = 0},
    {.name = "cursor down stops at row 25", .text = "\x1b[99BX\x1b[30;2HY",
     .cells = {{25, 1, "XY", 0x07}, {24, 1, " ", 0x07}}, .column = 3, .row = 25, .scrolled = 0},
    {.name = "column 80 of row 25 scrolls", .text = "top\x1b[25;80HX",
     .cells = {{24, 80, "X", 0x07}, {25, 1, " ", 0x07}, {1, 1, "   ", 0x07}},
     .column = 1, .row = 25, .scrolled = 1},
    {.name = "the new rows are blank in the attribute", .text = "\x1b[44m" + repeat("\n", 26) + "Z",
     .cells = {{25, 1, "Z", 0x17}, {25, 2, "  ", 0x17}, {24, 1, " ", 0x17}, {23, 1, " ", 0x07}}, .column = 2,
     .row = 25, .scrolled = 2},
    {.name = "home after scrolling is the screen's row 1", .text = numbered_lines(30) + "\x1b[HAB",
     .cells = {{1, 1, "ABne 06", 0x07}}, .column = 3, .row = 1, .scrolled = 5},
    {.name = "erase clears the screen in the attribute and homes", .text = numbered_lines(30) + "\x1b[1;31m\x1b[2JQ",
     .cells = {{1, 1, "Q", 0x0C}, {1, 2, " ", 0x0C}, {25, 1, "       ", 0x0C}}, .column = 2, .row = 1,
     .scrolled = 5},
    {.name = "restore after scrolling stays on the screen", .text = "\x1b[25;5H\x1b[s\r\nab\x1b[uc",
     .cells = {{25, 1, "ab  c ", 0x07}}, .column = 6, .row = 25, .scrolled = 1},
    {.name = "a mark hides the rest of its block", .text = "AB\x1a" "CD",
     .cells = {{1, 1, "AB ", 0x07}}, .column = 3, .row = 1, .scrolled = 0},
    {.name = "a mark skips only to the block's end",
     .text = "A\x1a" + std::string(ART_BLOCK_BYTES - 2, 'x') + "B",
     .cells = {{1, 1, "AB ", 0x07}}, .column = 3, .row = 1, .scrolled = 0},

    // The BBS terminal's codes.
    {.name = "a scroll region scrolls under a fixed header",
     .text = "HEAD\x1b[2;4r\x1b[4;1Ha\r\nb\r\nc\r\n", .cells = {{1, 1, "HEAD", 0x07}, {2, 1, "b ", 0x07},
     {3, 1, "c ", 0x07}, {4, 1, "  ", 0x07}, {5, 1, " ", 0x07}}, .column = 1, .row = 4, .scrolled = 0},
    {.name = "a region is set only from top to a lower bottom", .text = "\x1b[5;5H\x1b[9;3rX",
     .cells = {{5, 5, "X", 0x07}}, .column = 6, .row = 5, .scrolled = 0},
    {.name = "lines inserted push the region's rows down", .text = "1\r\n2\r\n3\x1b[2;1H\x1b[L",
     .cells = {{1, 1, "1", 0x07}, {2, 1, " ", 0x07}, {3, 1, "2", 0x07}, {4, 1, "3", 0x07}}, .column = 1, .row = 2,
     .scrolled = 0},
    {.name = "lines deleted pull the rows below up", .text = "1\r\n2\r\n3\x1b[1;1H\x1b[2M",
     .cells = {{1, 1, "3", 0x07}, {2, 1, " ", 0x07}}, .column = 1, .row = 1, .scrolled = 0},
    {.name = "characters inserted", .text = "abcdef\x1b[1;2H\x1b[2@",
     .cells = {{1, 1, "a  bcdef", 0x07}}, .column = 2, .row = 1, .scrolled = 0},
    {.name = "characters deleted", .text = "abcdef\x1b[1;2H\x1b[2P",
     .cells = {{1, 1, "adef  ", 0x07}}, .column = 2, .row = 1, .scrolled = 0},
    {.name = "characters erased", .text = "abcdef\x1b[1;2H\x1b[41m\x1b[2X",
     .cells = {{1, 1, "a", 0x07}, {1, 2, "  ", 0x47}, {1, 4, "def", 0x07}}, .column = 2, .row = 1, .scrolled = 0},
    {.name = "insert mode", .text = "abc\x1b[1;2H\x1b[4hXY\x1b[4lZ",
     .cells = {{1, 1, "aXYZc", 0x07}}, .column = 5, .row = 1, .scrolled = 0},
    {.name = "without autowrap the last column takes the rest", .text = "\x1b[?7l" + repeat("x", 79) + "yz",
     .cells = {{1, 79, "xz", 0x07}, {2, 1, " ", 0x07}}, .column = 80, .row = 1, .scrolled = 0},
    {.name = "a value past 255 is as far as the screen goes", .text = "\x1b[300CX",
     .cells = {{1, 80, "X", 0x07}}, .column = 1, .row = 2, .scrolled = 0},
    {.name = "to a row and a column", .text = "\x1b[5dX\x1b[10GY\x1b[2EZ\x1b[FW",
     .cells = {{5, 1, "X", 0x07}, {5, 10, "Y", 0x07}, {7, 1, "Z", 0x07}, {6, 1, "W", 0x07}}, .column = 2, .row = 6,
     .scrolled = 0},
    {.name = "the last character repeated", .text = "AB\x1b[3b", .cells = {{1, 1, "ABBBB ", 0x07}}, .column = 6,
     .row = 1, .scrolled = 0},
    {.name = "tab stops every eight columns from 9", .text = "\tX\t\tY", .cells = {{1, 9, "X", 0x07}, {1, 25, "Y", 0x07}},
     .column = 26, .row = 1, .scrolled = 0},
    {.name = "tab stops cleared and set", .text = "\x1b[3g\x1b[5G\x1bH\x1b[G\tX\tY",
     .cells = {{1, 5, "X", 0x07}, {1, 80, "Y", 0x07}}, .column = 1, .row = 2, .scrolled = 0},
    {.name = "ESC 7 and ESC 8 keep the place and the colour", .text = "\x1b[5;5H\x1b[31m\x1b" "7\x1b[0m\x1b[H\x1b" "8X",
     .cells = {{5, 5, "X", 0x04}}, .column = 6, .row = 5, .scrolled = 0},
    {.name = "ESC [ u restores the place alone", .text = "\x1b[5;5H\x1b[31m\x1b[s\x1b[0m\x1b[H\x1b[uX",
     .cells = {{5, 5, "X", 0x07}}, .column = 6, .row = 5, .scrolled = 0},
    {.name = "left and right margins wrap text", .text = "\x1b[?69h\x1b[5;10s\x1b[1;5Habcdefgh\rZ",
     .cells = {{1, 5, "abcdef", 0x07}, {2, 5, "Zh", 0x07}, {2, 1, "    ", 0x07}}, .column = 6, .row = 2,
     .scrolled = 0},
    {.name = "a backspace does not blank", .text = "AB\bC\b", .cells = {{1, 1, "AC", 0x07}}, .column = 2, .row = 1,
     .scrolled = 0},
    {.name = "a bell shows nothing", .text = "A\x07" "B", .cells = {{1, 1, "AB ", 0x07}}, .column = 3, .row = 1,
     .scrolled = 0},
    {.name = "a form feed clears the screen in the colour and homes",
     .text = "\x1b[5;10HA\x1b[44m\x0c" "B", .cells = {{1, 1, "B ", 0x17}, {5, 10, " ", 0x17}, {25, 80, " ", 0x17}},
     .column = 2, .row = 1, .scrolled = 0},
    {.name = "strings the screen cannot show are skipped",
     .text = "A\x1bPq#0;2;0;0;0#0~~@@vv\x1b\\B\x1b]0;title\x07" "C\x1b]8;;http://x/\x1b\\D\x1b]P0a0b0c0E\x1b]RF"
             "\x1b_app\x1b\\G\x1b^pm\x1b\\H\x1bXsos\x1b\\I",
     .cells = {{1, 1, "ABCDEFGHI ", 0x07}}, .column = 10, .row = 1, .scrolled = 0},
    {.name = "designations, fonts and shapes are consumed", .text = "A\x1b(B\x1b)0\x1b[0;1 D\x1b[1 q\x1b[=5h\x1b[?1hB",
     .cells = {{1, 1, "AB ", 0x07}}, .column = 3, .row = 1, .scrolled = 0},
    {.name = "an ESC inside a sequence begins anew", .text = "\x1b[5\x1b[2CX", .cells = {{1, 1, "  X", 0x07}},
     .column = 4, .row = 1, .scrolled = 0},
    {.name = "a string split across blocks is skipped", .text = std::string(ART_BLOCK_BYTES - 3, ' ') + "\x1b]0;title\x07Q",
     .cells = {{25, 14, "Q ", 0x07}}, .column = 15, .row = 25, .scrolled = 27},
};

void PrintTo(const ScreenCase& c, std::ostream* out) { *out << c.name; }

class AnsiScreenCaseTest : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(AnsiScreenCaseTest, PlaysOntoTheScreen) {
    const ScreenCase& c = GetParam();
    const std::vector<std::uint8_t> bytes = bytes_of(c.text);
    // Whole, and a byte at a time: the same screen.
    for (const std::size_t step : {bytes.size() + 1, std::size_t{1}}) {
        Screen screen;
        screen.feed(bytes, step);
        SCOPED_TRACE("fed " + std::to_string(step) + " bytes at a time");
        test_support::expect_cells(screen.cells, c.cells);
        EXPECT_EQ(screen.writer().column, c.column);
        EXPECT_EQ(screen.writer().row, c.row);
        EXPECT_EQ(screen.writer().rows_scrolled, c.scrolled);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, AnsiScreenCaseTest, ::testing::ValuesIn(CASES), test_support::CaseName{});

TEST(AnsiScreenTest, TheCursorIsHiddenAndShown) {
    Screen screen;
    screen.feed(bytes_of("\x1b[?25l"), 1);
    EXPECT_FALSE(screen.writer().cursor_shown);
    screen.feed(bytes_of("\x1b[?7;25h"), 1);
    EXPECT_TRUE(screen.writer().cursor_shown);
    EXPECT_TRUE(screen.writer().autowrap);
}

// A string without its terminator is given up after ANSI_STRING_LIMIT bytes, and what follows is
// text again: a stray introducer hides no more of the file than that.
TEST(AnsiScreenTest, AnUnendedStringIsGivenUpAtItsBound) {
    for (const std::string_view introducer : {"\x1bP", "\x1b]", "\x1b_"}) {
        std::string text(introducer);
        text += std::string(ANSI_STRING_LIMIT, 'x') + "END";
        Screen screen;
        screen.feed(bytes_of(text), 4093);
        test_support::expect_cells(screen.cells, {{1, 1, "END ", 0x07}});
    }
}

// The page keeps the viewer's rules: ESC and any byte but '[' draws the byte, so ESC P, ESC ] and
// the rest of a string are text there.
TEST(AnsiScreenTest, ThePageDrawsWhatTheScreenSkips) {
    CellPage page(30);
    AnsiRenderer renderer;
    begin_ansi_render(renderer, page);
    const std::vector<std::uint8_t> bytes = bytes_of("\x1bPq~\x1b\\\x1b]0;t\x07.");
    interpret_ansi_bytes(renderer, bytes.data(), bytes.size());
    test_support::expect_cells(page, {{1, 1, "Pq~\\]0;t\x07.", 0x07}});
}

// Random streams of what art holds, cursor movement of every kind among it, or only what never
// takes the cursor up or holds it at the screen's bottom.
std::vector<std::uint8_t> random_stream(std::mt19937& random, std::size_t length, bool downward_only) {
    static constexpr std::string_view ANY_FINALS = "ABCDHfJKmsu?h";
    static constexpr std::string_view DOWNWARD_FINALS = "CDKmms";
    // The pieces of sequences come last: text after them could end them in any final byte.
    // The last seven are drawn otherwise by the page and the screen (a form feed the screen takes
    // for a clear screen, a tab's stops, a backspace that blanks, ESC X the screen takes for a
    // string) or may end in a sequence.
    static constexpr std::string_view LOOSE[] = {";", "\r\n", "\n", "\r", "\xdb\xb0\xb1", "Hello, world ", "\x0c",
                                                 "\t", "\b", "\x1bX", "\x1b", "\x1b[", "\x1b\x1b["};
    const std::size_t loose_kinds = downward_only ? std::size(LOOSE) - 7 : std::size(LOOSE);
    const std::string_view finals = downward_only ? DOWNWARD_FINALS : ANY_FINALS;
    std::uniform_int_distribution<int> kind(0, 99);
    std::uniform_int_distribution<int> value(0, 300);
    std::uniform_int_distribution<int> count(0, 40);
    std::uniform_int_distribution<int> byte(0x20, 0xFF);
    std::vector<std::uint8_t> stream;
    const auto add = [&stream](std::string_view text) { stream.insert(stream.end(), text.begin(), text.end()); };
    while (stream.size() < length) {
        const int k = kind(random);
        if (k < 35) {
            add("\x1b[");
            const char final_byte = finals[static_cast<std::size_t>(value(random)) % finals.size()];
            // Colours, and erasing to the row's end only, where the cursor must not go up; values
            // past 255, which the page takes modulo 256 and the screen as they are, only where it may.
            const int parameters = final_byte == 'm' ? value(random) % 4 : (downward_only && final_byte == 'K' ? 0 : 2);
            for (int i = 0; i < parameters; ++i) {
                const int v = final_byte == 'm' ? value(random) % 50 : value(random) % (downward_only ? 256 : 301);
                add((i > 0 ? ";" : "") + std::to_string(v));
            }
            stream.push_back(static_cast<std::uint8_t>(final_byte));
        } else if (k < 75) {
            for (int i = count(random); i >= 0; --i) {
                stream.push_back(static_cast<std::uint8_t>(byte(random)));
            }
        } else if (k < 97) {
            add(LOOSE[static_cast<std::size_t>(value(random)) % loose_kinds]);
        } else if (!downward_only) {
            stream.push_back(static_cast<std::uint8_t>(value(random) % 32));  // 1Ah and every control byte
        }
    }
    return stream;
}

TEST(AnsiScreenTest, AnySplitOfTheBytesGivesTheSameScreen) {
    std::mt19937 random(23);
    for (int trial = 0; trial < 40; ++trial) {
        const std::vector<std::uint8_t> stream = random_stream(random, 3 * ART_BLOCK_BYTES, false);
        Screen whole;
        whole.feed(stream, stream.size());
        Screen split;
        std::uniform_int_distribution<std::size_t> piece(0, trial % 2 == 0 ? 3 : 200);
        for (std::size_t at = 0; at < stream.size();) {
            const std::size_t count = std::min(piece(random), stream.size() - at);
            interpret_ansi_bytes(split.renderer, stream.data() + at, count);
            at += count;
        }
        ASSERT_TRUE(std::ranges::equal(whole.cells.bytes(), split.cells.bytes())) << "trial " << trial;
        EXPECT_EQ(whole.writer().column, split.writer().column);
        EXPECT_EQ(whole.writer().row, split.writer().row);
        EXPECT_EQ(whole.writer().attribute, split.writer().attribute);
        EXPECT_EQ(whole.writer().rows_scrolled, split.writer().rows_scrolled);
    }
}

// The page mode fed by interpret_ansi_bytes draws the page that the viewer's blocks draw.
TEST(AnsiScreenTest, PageModeFedAnyBytesAtATimeDrawsAsInBlocks) {
    std::mt19937 random(1989);
    for (int trial = 0; trial < 20; ++trial) {
        const std::vector<std::uint8_t> stream = random_stream(random, 3 * ART_BLOCK_BYTES, false);
        CellPage blocks_page(100);
        AnsiRenderer blocks;
        begin_ansi_render(blocks, blocks_page);
        for (std::size_t at = 0; at < stream.size(); at += ART_BLOCK_BYTES) {
            interpret_ansi_block(blocks, stream.data() + at, std::min(ART_BLOCK_BYTES, stream.size() - at));
        }
        CellPage bytes_page(100);
        AnsiRenderer bytes;
        begin_ansi_render(bytes, bytes_page);
        std::uniform_int_distribution<std::size_t> piece(0, 50);
        for (std::size_t at = 0; at < stream.size();) {
            const std::size_t count = std::min(piece(random), stream.size() - at);
            interpret_ansi_bytes(bytes, stream.data() + at, count);
            at += count;
        }
        ASSERT_TRUE(std::ranges::equal(blocks_page.bytes(), bytes_page.bytes())) << "trial " << trial;
        EXPECT_EQ(blocks.writer.column, bytes.writer.column);
        EXPECT_EQ(blocks.writer.row, bytes.writer.row);
    }
}

// Where the cursor never goes up (and the text holds nothing the screen's terminal takes otherwise
// than the page), the screen is the page's 25 rows that end at the cursor's row: the same
// characters, and the same attributes but where the page has a cell never written (a row the
// screen scrolled in is blank in the attribute of that moment).
TEST(AnsiScreenTest, WithoutUpwardMovesTheScreenIsThePageRowsAboveTheCursor) {
    std::mt19937 random(2400);
    for (int trial = 0; trial < 30; ++trial) {
        const std::vector<std::uint8_t> stream = random_stream(random, 2 * ART_BLOCK_BYTES, true);
        Screen screen;
        screen.feed(stream, 7);
        CellPage page;
        AnsiRenderer renderer;
        begin_ansi_render(renderer, page, AnsiCodes::extended);  // as the screen reads them
        interpret_ansi_bytes(renderer, stream.data(), stream.size());
        ASSERT_EQ(renderer.writer.rows_held, 0u) << "the stream should fit the page";
        const int first = std::max(1, static_cast<int>(renderer.writer.row) - SCREEN_ROWS + 1);
        const std::uint8_t* page_rows = page.row(first);
        const std::span<const std::uint8_t> screen_rows = screen.cells.bytes();
        for (std::size_t at = 0; at < SCREEN_BYTES; at += CELL_BYTES) {
            ASSERT_EQ(screen_rows[at], page_rows[at]) << "trial " << trial << ", cell " << at / CELL_BYTES;
            if (page_rows[at] != BLANK_CHARACTER || page_rows[at + 1] != NORMAL_ATTRIBUTE) {
                ASSERT_EQ(screen_rows[at + 1], page_rows[at + 1]) << "trial " << trial << ", cell " << at / CELL_BYTES;
            }
        }
        EXPECT_EQ(screen.writer().rows_scrolled, static_cast<std::uint32_t>(first - 1));
        EXPECT_EQ(static_cast<int>(screen.writer().row), static_cast<int>(renderer.writer.row) - first + 1);
        EXPECT_EQ(screen.writer().column, renderer.writer.column);
    }
}

}  // namespace
