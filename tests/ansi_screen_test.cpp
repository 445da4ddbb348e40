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
    const CursorWriter& writer() const { return renderer.writer; }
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
    {.name = "the new row is blank in 07h", .text = "\x1b[44m" + repeat("\n", 26) + "Z",
     .cells = {{25, 1, "Z", 0x17}, {25, 2, "  ", 0x07}, {24, 1, " ", 0x07}}, .column = 2, .row = 25,
     .scrolled = 2},
    {.name = "home after scrolling is the screen's row 1", .text = numbered_lines(30) + "\x1b[HAB",
     .cells = {{1, 1, "ABne 06", 0x07}}, .column = 3, .row = 1, .scrolled = 5},
    {.name = "erase clears the screen and homes", .text = numbered_lines(30) + "\x1b[1;31m\x1b[2JQ",
     .cells = {{1, 1, "Q", 0x0C}, {1, 2, " ", 0x07}, {25, 1, "       ", 0x07}}, .column = 2, .row = 1,
     .scrolled = 5},
    {.name = "restore after scrolling stays on the screen", .text = "\x1b[25;5H\x1b[s\r\nab\x1b[uc",
     .cells = {{25, 1, "ab  c ", 0x07}}, .column = 6, .row = 25, .scrolled = 1},
    {.name = "a mark hides the rest of its block", .text = "AB\x1a" "CD",
     .cells = {{1, 1, "AB ", 0x07}}, .column = 3, .row = 1, .scrolled = 0},
    {.name = "a mark skips only to the block's end",
     .text = "A\x1a" + std::string(ART_BLOCK_BYTES - 2, 'x') + "B",
     .cells = {{1, 1, "AB ", 0x07}}, .column = 3, .row = 1, .scrolled = 0},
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
        EXPECT_EQ(screen.writer().rows_held, c.scrolled);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, AnsiScreenCaseTest, ::testing::ValuesIn(CASES), test_support::CaseName{});

// Random streams of what art holds, cursor movement of every kind among it, or only what never
// takes the cursor up or holds it at the screen's bottom.
std::vector<std::uint8_t> random_stream(std::mt19937& random, std::size_t length, bool downward_only) {
    static constexpr std::string_view ANY_FINALS = "ABCDHfJKmsu?h";
    static constexpr std::string_view DOWNWARD_FINALS = "CDKmms";
    // The pieces of sequences come last: text after them could end them in any final byte.
    static constexpr std::string_view LOOSE[] = {";", "\r\n", "\n", "\r", "\t", "\b", "\x0c", "\xdb\xb0\xb1",
                                                 "Hello, world ", "\x1bX", "\x1b", "\x1b[", "\x1b\x1b["};
    const std::size_t loose_kinds = downward_only ? std::size(LOOSE) - 3 : std::size(LOOSE);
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
            // Colours, and erasing to the row's end only, where the cursor must not go up.
            const int parameters = final_byte == 'm' ? value(random) % 4 : (downward_only && final_byte == 'K' ? 0 : 2);
            for (int i = 0; i < parameters; ++i) {
                add((i > 0 ? ";" : "") + std::to_string(final_byte == 'm' ? value(random) % 50 : value(random)));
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
        EXPECT_EQ(whole.writer().rows_held, split.writer().rows_held);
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

// Where the cursor never goes up, the screen is the page's 25 rows that end at the cursor's row.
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
        const std::span<const std::uint8_t> page_rows(page.row(first), SCREEN_BYTES);
        ASSERT_TRUE(std::ranges::equal(screen.cells.bytes(), page_rows)) << "trial " << trial;
        EXPECT_EQ(screen.writer().rows_held, static_cast<std::uint32_t>(first - 1));
        EXPECT_EQ(static_cast<int>(screen.writer().row), static_cast<int>(renderer.writer.row) - first + 1);
        EXPECT_EQ(screen.writer().column, renderer.writer.column);
    }
}

}  // namespace
