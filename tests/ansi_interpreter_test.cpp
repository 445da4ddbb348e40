/*
 * Tests the ANSI art interpreter at three depths. A table of short byte strings goes straight to
 * an AnsiRenderer, block by block, and the resulting cells, cursor, row count and colour are
 * compared with fixed values. File tests write bytes to a temporary directory and draw them
 * through render_art_file, so that block boundaries, the end mark 1Ah and a missing file come into
 * play. The last tests draw pseudo-random streams whole and in small pieces and require equal
 * results. In all of them the renderer carries its state from one block to the next, so
 * begin_ansi_render comes once, before the first block.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/ansi_interpreter.h"
#include "core/art_reader.h"
#include "core/cell_page.h"
#include "machine/machine.h"
#include "machine/pack_opening.h"
#include "page_cells.h"
#include "program/art_file.h"
#include "program/page_buffer.h"
#include "test_support.h"

namespace {

using test_support::Cells;
using test_support::repeat;

struct InterpreterCase {
    const char* name;
    std::vector<std::string> blocks;  // each interpreted as one block of the file
    // Row, column, text and attribute, in that order; the text runs rightwards from that cell in
    // the one attribute. Where the list is empty, the case rests on the cursor and colour values
    // alone.
    std::vector<Cells> cells;
    // Column of the next glyph, from 1 to 80. A glyph in column 80 wraps at once: after 10;80 H
    // and X the cursor is at column 1 of row 11. A tab goes to the next multiple of 8 but not past
    // 72, so 1 gives 8, 8 gives 16, 71 gives 72, and 72 and 80 stay where they are.
    int column;
    // Parameters wrap at 256 before they are limited to the page: 300;90 H gives row 300 - 256 =
    // 44 and column 80. Likewise 256 A becomes 0, which counts as 1, and moves from row 10 to row
    // 9.
    int row;
    // The largest row on which a block ended, not the lowest row drawn. Moving to row 60 and home
    // again within one block gives 1; the same two moves in separate blocks give 60.
    int rows_used;
    // Foreground in bits 0 to 2, bright in bit 3, background in bits 4 to 6, blink in bit 7. ANSI
    // numbers its colours in another order, so 31 gives foreground 4 and 44 gives background 1.
    // Code 7 swaps the two three-bit colours, drops bright and keeps blink: 1E becomes 61 and 8F
    // becomes F0.
    std::uint8_t attribute;
};

const std::string ESC = "\x1b";
// Six moves of 255 rows down take the cursor to the page's last usable row.
const std::string TO_ROW_1499 = repeat("\x1b[255B", 6);

// The table is built at run time from TO_ROW_1499, so that string has to be defined above it:
// initialisation within one file goes from top to bottom. A \x escape takes in every hex digit
// after it, so "AB\x1a" "CD" must stay split and the c after \x0c must stay a string of its own.
// The case with \0 gives its length of 4, as a plain literal would end at the NUL.
const InterpreterCase CASES[] = {
    {.name = "empty", .blocks = {""}, .cells = {{1, 1, "  ", 0x07}},
     .column = 1, .row = 1, .rows_used = 1, .attribute = 0x07},
    {.name = "plain text", .blocks = {"Hi"}, .cells = {{1, 1, "Hi ", 0x07}},
     .column = 3, .row = 1, .rows_used = 1, .attribute = 0x07},
    {.name = "line feed keeps the column", .blocks = {"AB\nC"}, .cells = {{2, 3, "C", 0x07}},
     .column = 4, .row = 2, .rows_used = 2, .attribute = 0x07},
    {.name = "carriage return keeps the row", .blocks = {"AB\rC"}, .cells = {{1, 1, "CB", 0x07}},
     .column = 2, .row = 1, .rows_used = 1, .attribute = 0x07},
    {.name = "wrap past column 80", .blocks = {repeat("x", 85)},
     .cells = {{1, 80, "x", 0x07}, {2, 1, "xxxxx ", 0x07}},
     .column = 6, .row = 2, .rows_used = 2, .attribute = 0x07},
    {.name = "column 80 of row 10", .blocks = {"\x1b[10;80HX"}, .cells = {{10, 80, "X", 0x07}},
     .column = 1, .row = 11, .rows_used = 11, .attribute = 0x07},
    {.name = "column 80 of row 1499", .blocks = {TO_ROW_1499 + "\x1b[79CX"}, .cells = {{1499, 80, "X", 0x07}},
     .column = 1, .row = 1499, .rows_used = 1499, .attribute = 0x07},
    {.name = "line feed on row 1499", .blocks = {TO_ROW_1499 + "\n\nZ"},
     .cells = {{1499, 1, "Z", 0x07}, {1500, 1, " ", 0x07}},
     .column = 2, .row = 1499, .rows_used = 1499, .attribute = 0x07},
    {.name = "drawn control bytes", .blocks = {"\x01\x07\x0b\x0e\x7f\xff"},
     .cells = {{1, 1, "\x01\x07\x0b\x0e\x7f\xff", 0x07}},
     .column = 7, .row = 1, .rows_used = 1, .attribute = 0x07},
    {.name = "ignored control bytes", .blocks = {std::string("a\0b\x0c", 4) + "c"}, .cells = {{1, 1, "abc", 0x07}},
     .column = 4, .row = 1, .rows_used = 1, .attribute = 0x07},
    {.name = "H alone", .blocks = {"\x1b[10;10H\x1b[H"}, .cells = {},
     .column = 1, .row = 1, .rows_used = 1, .attribute = 0x07},
    {.name = "H with empty parameters", .blocks = {"\x1b[10;10H\x1b[;H"}, .cells = {},
     .column = 1, .row = 1, .rows_used = 1, .attribute = 0x07},
    {.name = "H with zero parameters", .blocks = {"\x1b[10;10H\x1b[0;0H"}, .cells = {},
     .column = 1, .row = 1, .rows_used = 1, .attribute = 0x07},
    {.name = "H row only", .blocks = {"\x1b[5H"}, .cells = {},
     .column = 1, .row = 5, .rows_used = 5, .attribute = 0x07},
    {.name = "H column only", .blocks = {"\x1b[;7H"}, .cells = {},
     .column = 7, .row = 1, .rows_used = 1, .attribute = 0x07},
    {.name = "f as H", .blocks = {"\x1b[3;4f"}, .cells = {},
     .column = 4, .row = 3, .rows_used = 3, .attribute = 0x07},
    {.name = "H out of range", .blocks = {"\x1b[300;90H"}, .cells = {},
     .column = 80, .row = 44, .rows_used = 44, .attribute = 0x07},
    {.name = "A of 256 moves one", .blocks = {"\x1b[10;1H\x1b[256A"}, .cells = {},
     .column = 1, .row = 9, .rows_used = 9, .attribute = 0x07},
    {.name = "A stops at row 1", .blocks = {"\x1b[5;5H\x1b[9A"}, .cells = {},
     .column = 5, .row = 1, .rows_used = 1, .attribute = 0x07},
    {.name = "D stops at column 1", .blocks = {"\x1b[5;5H\x1b[9D"}, .cells = {},
     .column = 1, .row = 5, .rows_used = 5, .attribute = 0x07},
    {.name = "B stops at row 1499", .blocks = {TO_ROW_1499 + "\x1b[B"}, .cells = {},
     .column = 1, .row = 1499, .rows_used = 1499, .attribute = 0x07},
    {.name = "C stops at column 80", .blocks = {"\x1b[200C\x1b[C"}, .cells = {},
     .column = 80, .row = 1, .rows_used = 1, .attribute = 0x07},
    {.name = "B and C count 1 for 0", .blocks = {"\x1b[0B\x1b[C"}, .cells = {},
     .column = 2, .row = 2, .rows_used = 2, .attribute = 0x07},
    {.name = "tab at 1", .blocks = {"\t"}, .cells = {{1, 1, " ", 0x07}},
     .column = 8, .row = 1, .rows_used = 1, .attribute = 0x07},
    {.name = "tab at 8", .blocks = {"\x1b[;8H\t"}, .cells = {},
     .column = 16, .row = 1, .rows_used = 1, .attribute = 0x07},
    {.name = "tab at 71", .blocks = {"\x1b[;71H\t"}, .cells = {},
     .column = 72, .row = 1, .rows_used = 1, .attribute = 0x07},
    {.name = "tab at 72", .blocks = {"\x1b[;72H\t"}, .cells = {},
     .column = 72, .row = 1, .rows_used = 1, .attribute = 0x07},
    {.name = "tab at 80", .blocks = {"\x1b[;80H\t"}, .cells = {},
     .column = 80, .row = 1, .rows_used = 1, .attribute = 0x07},
    {.name = "backspace at column 1", .blocks = {"\b"}, .cells = {{1, 1, " ", 0x07}},
     .column = 1, .row = 1, .rows_used = 1, .attribute = 0x07},
    {.name = "backspace at column 2", .blocks = {"\x1b[31mA\b"}, .cells = {{1, 1, " ", 0x04}},
     .column = 1, .row = 1, .rows_used = 1, .attribute = 0x04},
    {.name = "ESC and a letter", .blocks = {"\x1bQ"}, .cells = {{1, 1, "Q ", 0x07}},
     .column = 2, .row = 1, .rows_used = 1, .attribute = 0x07},
    {.name = "ESC ESC [", .blocks = {"\x1b\x1b["}, .cells = {{1, 1, "\x1b[", 0x07}},
     .column = 3, .row = 1, .rows_used = 1, .attribute = 0x07},
    {.name = "ESC and a tab", .blocks = {"\x1b\t"}, .cells = {{1, 1, " ", 0x07}},
     .column = 1, .row = 1, .rows_used = 1, .attribute = 0x07},
    {.name = "dropped bytes of a sequence", .blocks = {"\x1b[?7hHi"}, .cells = {{7, 1, "i", 0x07}, {1, 1, " ", 0x07}},
     .column = 2, .row = 7, .rows_used = 7, .attribute = 0x07},
    {.name = "m alone", .blocks = {"\x1b[1;33m\x1b[m"}, .cells = {},
     .column = 1, .row = 1, .rows_used = 1, .attribute = 0x07},
    {.name = "0 m", .blocks = {"\x1b[1;33m\x1b[0m"}, .cells = {},
     .column = 1, .row = 1, .rows_used = 1, .attribute = 0x07},
    {.name = "bright red", .blocks = {"\x1b[1;31mX"}, .cells = {{1, 1, "X", 0x0C}},
     .column = 2, .row = 1, .rows_used = 1, .attribute = 0x0C},
    {.name = "empty second parameter", .blocks = {"\x1b[1;m"}, .cells = {},
     .column = 1, .row = 1, .rows_used = 1, .attribute = 0x07},
    {.name = "negative from 07", .blocks = {"\x1b[7m"}, .cells = {},
     .column = 1, .row = 1, .rows_used = 1, .attribute = 0x70},
    {.name = "negative from 1E", .blocks = {"\x1b[33;1;44m\x1b[7m"}, .cells = {},
     .column = 1, .row = 1, .rows_used = 1, .attribute = 0x61},
    {.name = "negative from 8F", .blocks = {"\x1b[1;5m\x1b[7m"}, .cells = {},
     .column = 1, .row = 1, .rows_used = 1, .attribute = 0xF0},
    {.name = "blink off", .blocks = {"\x1b[5;46m\x1b[25m"}, .cells = {},
     .column = 1, .row = 1, .rows_used = 1, .attribute = 0x37},
    {.name = "foreground keeps bright", .blocks = {"\x1b[1;34m"}, .cells = {},
     .column = 1, .row = 1, .rows_used = 1, .attribute = 0x09},
    {.name = "background colours", .blocks = {"\x1b[41m"}, .cells = {},
     .column = 1, .row = 1, .rows_used = 1, .attribute = 0x47},
    {.name = "unknown colour values", .blocks = {"\x1b[38;39;48;2;3m"}, .cells = {},
     .column = 1, .row = 1, .rows_used = 1, .attribute = 0x07},
    {.name = "eleventh parameter dropped", .blocks = {"\x1b[0;0;0;0;0;0;0;0;0;31;44;1m"}, .cells = {},
     .column = 1, .row = 1, .rows_used = 1, .attribute = 0x04},
    {.name = "eleventh parameter digits", .blocks = {"\x1b[3;0;0;0;0;0;0;0;0;0;999H"}, .cells = {},
     .column = 1, .row = 3, .rows_used = 3, .attribute = 0x07},
    {.name = "dropped byte inside a parameter", .blocks = {"\x1b[4;3X7H"}, .cells = {},
     .column = 37, .row = 4, .rows_used = 4, .attribute = 0x07},
    {.name = "erase in line", .blocks = {repeat("x", 80) + "\x1b[44m\x1b[1;75H\x1b[K"},
     .cells = {{1, 74, "x", 0x07}, {1, 75, "      ", 0x17}, {2, 1, " ", 0x07}},
     .column = 75, .row = 1, .rows_used = 1, .attribute = 0x17},
    {.name = "J at column 1 blanks one row", .blocks = {repeat("x", 240) + "\x1b[2;1H\x1b[J"},
     .cells = {{1, 80, "x", 0x07}, {2, 1, repeat(" ", 80), 0x07}, {3, 1, "x", 0x07}},
     .column = 1, .row = 2, .rows_used = 2, .attribute = 0x07},
    {.name = "J from the cursor column", .blocks = {repeat("x", 160) + "\x1b[44m\x1b[2;5H\x1b[J"},
     .cells = {{1, 80, "x", 0x07}, {2, 4, "x", 0x07}, {2, 5, repeat(" ", 76), 0x17}},
     .column = 5, .row = 2, .rows_used = 2, .attribute = 0x17},
    {.name = "J of 3 does nothing", .blocks = {"xy\x1b[1;1H\x1b[3J"}, .cells = {{1, 1, "xy", 0x07}},
     .column = 1, .row = 1, .rows_used = 1, .attribute = 0x07},
    {.name = "2 J blanks in 07", .blocks = {"\x1b[1;37;44mxy\x1b[20;5Hz\x1b[2J"},
     .cells = {{1, 1, "  ", 0x07}, {20, 5, " ", 0x07}},
     .column = 1, .row = 1, .rows_used = 1, .attribute = 0x1F},
    {.name = "2 J keeps rows_used", .blocks = {"\x1b[30B", "\x1b[2J"}, .cells = {},
     .column = 1, .row = 1, .rows_used = 31, .attribute = 0x07},
    {.name = "1 J", .blocks = {"\x1b[40;40Hq\x1b[1J"}, .cells = {{40, 40, " ", 0x07}},
     .column = 1, .row = 1, .rows_used = 1, .attribute = 0x07},
    {.name = "save and restore", .blocks = {"\x1b[12;34H\x1b[s\x1b[H\x1b[3Bxyz\x1b[u"},
     .cells = {{4, 1, "xyz", 0x07}},
     .column = 34, .row = 12, .rows_used = 12, .attribute = 0x07},
    {.name = "restore across 2 J", .blocks = {"\x1b[12;34H\x1b[s\x1b[2J\x1b[u"}, .cells = {},
     .column = 34, .row = 12, .rows_used = 12, .attribute = 0x07},
    {.name = "restore before save", .blocks = {"\x1b[9;9H\x1b[u"}, .cells = {},
     .column = 1, .row = 1, .rows_used = 1, .attribute = 0x07},
    {.name = "rows_used at block end only", .blocks = {"\x1b[60HX\x1b[H"}, .cells = {{60, 1, "X", 0x07}},
     .column = 1, .row = 1, .rows_used = 1, .attribute = 0x07},
    {.name = "rows_used largest block end", .blocks = {"\x1b[60H", "\x1b[H"}, .cells = {},
     .column = 1, .row = 1, .rows_used = 60, .attribute = 0x07},
    {.name = "1Ah ends the block", .blocks = {"AB\x1a" "CD", "E"}, .cells = {{1, 1, "ABE ", 0x07}},
     .column = 4, .row = 1, .rows_used = 1, .attribute = 0x07},
    {.name = "sequence split over blocks", .blocks = {"x\x1b[3", "1;4", "4mY"},
     .cells = {{1, 1, "x", 0x07}, {1, 2, "Y", 0x14}},
     .column = 3, .row = 1, .rows_used = 1, .attribute = 0x14},
    {.name = "ESC split over blocks", .blocks = {"\x1b", "[5BY"}, .cells = {{6, 1, "Y", 0x07}},
     .column = 2, .row = 6, .rows_used = 6, .attribute = 0x07},
};

// Googletest finds this overload through the argument's namespace and shows the name in its
// messages; without it a case would be printed as raw object bytes.
void PrintTo(const InterpreterCase& c, std::ostream* out) {
    *out << c.name;
}

class AnsiInterpreterTest : public ::testing::TestWithParam<InterpreterCase> {
protected:
    // Googletest builds a new fixture for each case, so no case sees cells drawn by another.
    CellPage page;

    Machine machine;
};

TEST_P(AnsiInterpreterTest, DrawsCellsMovesCursorAndSetsColour) {
    const InterpreterCase& c = GetParam();
    AnsiRenderer renderer;
    begin_ansi_render(renderer, page);
    // One renderer serves all blocks of a case, which lets a sequence begun in one block end in a
    // later one: 3, then 1;4, then 4m is read as 31;44m and gives 14.
    for (const std::string& block : c.blocks) {
        // The length comes from the string and not from a terminator, so NUL bytes reach the
        // interpreter too.
        interpret_ansi_block(renderer, reinterpret_cast<const std::uint8_t*>(block.data()), block.size());
        // Called after each block and not just once at the end, because rows_used takes in the
        // cursor row at block ends.
        finish_ansi_block(renderer);
    }
    test_support::expect_cells(page, c.cells);
    EXPECT_EQ(renderer.writer.column, c.column);
    EXPECT_EQ(renderer.writer.row, c.row);
    EXPECT_EQ(renderer.writer.rows_used, c.rows_used);
    EXPECT_EQ(renderer.writer.attribute, c.attribute);
}

INSTANTIATE_TEST_SUITE_P(Cases, AnsiInterpreterTest, ::testing::ValuesIn(CASES), test_support::CaseName{});

// LIT files drawn through the program's reading of pack files, in blocks of 4096 bytes.
class AnsiFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name is part of the path, so tests running side by side in separate processes
        // don't share or delete each other's files.
        directory = std::filesystem::temp_directory_path() /
                    ("packview-ansi-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(directory);
        machine.use_pack_source(host_path_source());
        allocate_page(machine, page, PAGE_BYTES);
        // A fatal failure in SetUp makes googletest skip the test body, so no test draws to a page
        // that was not allocated. TearDown still runs.
        ASSERT_FALSE(page.is_none());
        // Whatever DOS left in the block: rendering must blank all of it, row 1500 included.
        for (int row = 1; row <= PAGE_ROWS; ++row) {
            // A row is 80 cells of two bytes, glyph then attribute, hence 160. EE is neither a
            // blank (20) nor the default colour (07), so a cell that rendering leaves alone shows
            // up in either byte.
            std::fill_n(page_row(page, row), 160, std::uint8_t{0xEE});
        }
    }
    void TearDown() override { std::filesystem::remove_all(directory); }

    // Binary mode keeps CR, LF and 1Ah as they are on hosts that translate text files. The stream
    // is a temporary, so it is closed and its bytes written out before the path is returned and
    // the file is opened for drawing.
    std::string write_file(const std::string& name, const std::string& bytes) {
        const std::string path = (directory / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    std::uint16_t render(const std::string& bytes) {
        // Starts at a value that no expected row count equals, so a render that leaves it unset
        // fails the comparison.
        std::uint16_t rows_used = 0xFFFF;
        render_art_file(machine, write_file("ART.LIT", bytes), page, PAGE_ROWS, rows_used);
        return rows_used;
    }

    std::string row_text(int row, int columns = 80) {
        std::string text;
        for (int column = 1; column <= columns; ++column) {
            // Takes the glyph byte only; the attribute is byte 1 of the cell and has to be checked
            // apart.
            text += static_cast<char>(page_cell(page, row, column)[0]);
        }
        return text;
    }

    std::filesystem::path directory;
    PageRef page;

    Machine machine;
};

TEST_F(AnsiFileTest, EmptyFileLeavesTheWholePageBlank) {
    // Set to something other than 07, so that the check after the render proves the attribute was
    // reset even though the file holds no colour code.
    machine.text_attribute = 0x1F;
    EXPECT_EQ(render(""), 1);
    EXPECT_EQ(machine.text_attribute, 0x07);
    for (int row = 1; row <= PAGE_ROWS; ++row) {
        for (int column = 1; column <= 80; ++column) {
            // ASSERT rather than EXPECT: the first wrong cell ends the test instead of reporting
            // every cell of the page.
            ASSERT_EQ(page_cell(page, row, column)[0], 0x20) << row << "," << column;
            ASSERT_EQ(page_cell(page, row, column)[1], 0x07) << row << "," << column;
        }
    }
}

TEST_F(AnsiFileTest, FileEndsWithItsLastColour) {
    EXPECT_EQ(render("\x1b[1;32mgreen"), 1);
    // Green is 32 in ANSI and 2 in the attribute; bright adds 8, which makes 0A. The machine keeps
    // it after the drawing is done.
    EXPECT_EQ(machine.text_attribute, 0x0A);
    EXPECT_EQ(row_text(1, 6), "green ");
}

TEST_F(AnsiFileTest, MarkInTheLastBlockHidesWhatFollows) {
    // The line break before the mark has already moved the cursor to row 2, so the count is 2
    // although row 2 stays blank.
    EXPECT_EQ(render("art\r\n\x1a" "SAUCE00 tail\r\nmore"), 2);
    EXPECT_EQ(row_text(1, 4), "art ");
    EXPECT_EQ(row_text(2, 4), "    ");
}

TEST_F(AnsiFileTest, MarkInAFullBlockSkipsOnlyTheRestOfThatBlock) {
    std::string first = "A\x1a";
    // Fills the block to exactly ART_BLOCK_BYTES, so that CE00 is the start of the second block.
    // The q bytes lie behind the mark and must not appear.
    first += std::string(ART_BLOCK_BYTES - first.size(), 'q');
    EXPECT_EQ(render(first + "CE00\x1a" "x"), 1);
    // The second block goes on at the cursor the first one left after A, and its own mark hides
    // the x.
    EXPECT_EQ(row_text(1, 6), "ACE00 ");
}

TEST_F(AnsiFileTest, SequenceSplitAtTheBlockBoundaryActsWhole) {
    // The first block ends inside ESC [ 2 ; 3; the second block finishes it with "1m".
    const std::string first = std::string(ART_BLOCK_BYTES - 5, '\r') + "\x1b[2;3";
    // Guards the set-up: if the sequence did not end on the boundary, the test could pass without
    // a split. The carriage returns pad the block without drawing or leaving column 1.
    ASSERT_EQ(first.size(), ART_BLOCK_BYTES);
    EXPECT_EQ(render(first + "1mX"), 1);
    EXPECT_EQ(page_cell(page, 1, 1)[0], 'X');
    // The digits 3 and 1 join to 31, red, which gives 04. Had the sequence been lost at the
    // boundary, the 1 would have been drawn in this cell.
    EXPECT_EQ(page_cell(page, 1, 1)[1], 0x04);
}

TEST_F(AnsiFileTest, RowsUsedCountsOnlyRowsAtBlockEnds) {
    // Block 1 ends on row 60; block 2 goes back up, ends on row 1 and draws on row 90 on the way.
    const std::string first = std::string(ART_BLOCK_BYTES - 5, '\r') + "\x1b[60H";
    ASSERT_EQ(first.size(), ART_BLOCK_BYTES);
    // The result is the larger of the two block ends, 60 and 1. Row 90 is drawn but not counted.
    EXPECT_EQ(render(first + "\x1b[90HY\x1b[H"), 60);
    EXPECT_EQ(page_cell(page, 90, 1)[0], 'Y');
}

TEST_F(AnsiFileTest, FileOfExactlyOneBlockEndsAfterIt) {
    // Six bytes are left for the four of ESC [ 7 H and the two of ok, so the file fills its block
    // with nothing over.
    std::string bytes(ART_BLOCK_BYTES - 6, '\r');
    bytes += "\x1b[7Hok";
    ASSERT_EQ(bytes.size(), ART_BLOCK_BYTES);
    EXPECT_EQ(render(bytes), 7);
    EXPECT_EQ(row_text(7, 3), "ok ");
}

TEST_F(AnsiFileTest, LinesPastThePageBottomAreDrawnOverRow1499) {
    std::string bytes;
    for (int line = 1; line <= 1600; ++line) {
        bytes += "L" + std::to_string(line) + "\r\n";
    }
    EXPECT_EQ(render(bytes), 1499);
    EXPECT_EQ(row_text(1498, 6), "L1498 ");
    EXPECT_EQ(row_text(1499, 6), "L1600 ");
    EXPECT_EQ(row_text(1500, 6), "      ");
}

TEST_F(AnsiFileTest, MissingFileStopsTheProgramWithTheDosCode) {
    std::uint16_t rows_used = 5;
    const std::string path = (directory / "GONE.LIT").string();
    try {
        render_art_file(machine, path, page, PAGE_ROWS, rows_used);
        // Reached only if no exception came; FAIL returns from the test, so the message check
        // below is not run.
        FAIL() << "no run-time stop";
    } catch (const ProgramExit& stop) {
        // DOS error 2 is "file not found"; the same number appears in the console message.
        EXPECT_EQ(stop.code, 2);
    }
    EXPECT_EQ(machine.console_last_message(), "Runtime error 2 at open " + path + ".\r\n");
}

}  // namespace

namespace {

// The same drawing whatever pieces the bytes come in: a whole block takes the interpreter's
// quick ways (sequences found in its memo, text looked at sixteen bytes at a time), pieces of a
// few bytes the byte-at-a-time ones. Streams of art's usual codes and the unusual ones among
// them, from a fixed seed.
class SplitDrawing {
public:
    explicit SplitDrawing(std::uint32_t seed) : state_(seed) {}

    // A stream of `fragments` codes and runs of text; with `warm`, every colour form twice first,
    // so that the memo holds what each does before a colour past the sixteen is set.
    std::string stream(int fragments, int distinct_colours, bool warm = false) {
        // None of these holds 1Ah, whose effect depends on where a block ends and so on how the
        // bytes are cut.
        static const char* const CODES[] = {"\x1b[0m", "\x1b[m", "\x1b[1m", "\x1b[5m", "\x1b[7m", "\x1b[25m", "\x1b[1;5;7m",
                                            "\x1b[38;5;196m", "\x1b[48;2;10;200;30m", "\x1b[38:2::1:2:3m", "\x1b[39;49m",
                                            "\x1b[0;1;33;44m", "\x1b[300m", "\x1b[;;;;;;;;31m", "\x1b[2C", "\x1b[3D", "\x1b[A",
                                            "\x1b[B", "\x1b[5;70H", "\x1b[H", "\x1b[K", "\x1b[s", "\x1b[u", "\x1b[2J",
                                            "\x1b[?7h", "\r\n", "\n", "\r", "\t", "\b", "\x1bQ", "\x1b[1;3X1m"};
        // A colour code of one to three of the sixteen's values, one of `distinct_colours` forms.
        const auto colour = [](int form) {
            // The form number is split into fields: bit 0 picks reset or bright, the next three
            // bits the foreground, the three after that the background, and the top bit blink on
            // or off. Form 20 gives ESC [0;32;41m and form 200 gives ESC [0;34;44;25m. Forms from
            // 0 to 255 all give different codes.
            std::string code = "\x1b[" + std::to_string(form % 2) + ";" + std::to_string(30 + form / 2 % 8);
            if (form >= 16) {
                code += ";" + std::to_string(40 + form / 16 % 8);
            }
            if (form >= 128) {
                code += ";" + std::to_string(form / 128 % 2 == 0 ? 5 : 25);
            }
            return code + "m";
        };
        std::string out;
        for (int form = 0; warm && form < distinct_colours; ++form) {
            // A glyph follows each code so that its colour ends up in a cell.
            out += colour(form) + "x" + colour(form) + "y" + colour(form) + "z";
        }
        for (int i = 0; i < fragments; ++i) {
            // Of ten rolls, 0 to 3 give a colour, 4 and 5 an entry of CODES, and 6 to 9 a run of
            // text. The rolls share one sequence of numbers, so one draw more or less changes the
            // rest of the stream.
            const int roll = below(10);
            if (roll < 4) {
                out += colour(below(distinct_colours));
            } else if (roll < 6) {
                out += CODES[below(static_cast<int>(std::size(CODES)))];
            } else {
                // Runs of every length up to a row and more, at times with control bytes drawn as glyphs.
                static const int LENGTHS[] = {1, 2, 3, 4, 5, 7, 8, 15, 16, 17, 31, 32, 33, 79, 80, 81, 160};
                // The lengths lie just below, at and above 16, 32 and 80, where a sixteen-byte
                // step or a row ends.
                const int length = LENGTHS[below(static_cast<int>(std::size(LENGTHS)))];
                for (int k = 0; k < length; ++k) {
                    // Glyphs range from B0 to D7, with 01 about once in forty. No byte here can
                    // start a sequence or end a block.
                    out += below(40) == 0 ? '\x01' : static_cast<char>(0xB0 + below(40));
                }
            }
        }
        return out;
    }

private:
    // An xorshift generator giving a number from 0 to n - 1; n must be above 0. A state of 0 would
    // stay 0 for good, so seeds must not be 0. Integer steps alone make the stream the same on
    // every platform.
    int below(int n) {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<int>(state_ % static_cast<std::uint32_t>(n));
    }
    std::uint32_t state_;
};

// The results by which two drawings are compared. The defaulted comparison covers every member, so
// a field added here is compared as soon as draw_in_pieces fills it.
struct Drawn {
    std::vector<std::uint8_t> cells;
    std::vector<Rgb24> colours;
    int column, row, rows_used, drawn, rows_held, attribute;
    bool operator==(const Drawn&) const = default;
};

// Draws the bytes on a page of its own, handing the interpreter at most `piece` bytes at a time. A
// piece of 0 would never get to the end of the bytes.
Drawn draw_in_pieces(const std::string& bytes, AnsiCodes codes, std::size_t piece) {
    CellPage page = CellPage::growing(80, 4000);
    const auto renderer = std::make_unique<AnsiRenderer>();
    begin_ansi_render(*renderer, page, codes);
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        // The last piece may be short: 10 bytes in pieces of 3 are cut at 0, 3, 6 and 9, with one
        // byte left for the last.
        interpret_ansi_block(*renderer, data + at, std::min(piece, bytes.size() - at));
    }
    // Called once, after all the pieces. Finishing after each piece would count the cursor row at
    // every cut, and rows_used would depend on the piece size.
    finish_ansi_block(*renderer);
    const CursorWriter& w = renderer->writer;
    // The values follow the order of Drawn's members; several are plain ints, so a swap would
    // still compile. The page's bytes are copied because the page ends with this function.
    return {{page.bytes().begin(), page.bytes().end()}, renderer->cell_colours, w.column, static_cast<int>(w.row),
            static_cast<int>(w.rows_used), last_drawn_row(w), static_cast<int>(w.rows_held), w.attribute};
}

TEST(AnsiSplitTest, SameDrawingWholeOrInPieces) {
    struct Stream {
        const char* name;
        std::uint32_t seed;
        int fragments;
        int distinct_colours;  // past the memo's two slots a place, forms push one another out
        bool warm;
    };
    for (const Stream& s : {Stream{"few colours", 1, 3000, 20, false}, Stream{"many colours", 2, 6000, 256, false},
                            Stream{"rows past the page", 3, 20000, 64, false},
                            Stream{"colours known before ones past the sixteen", 4, 3000, 20, true}}) {
        const std::string bytes = SplitDrawing(s.seed).stream(s.fragments, s.distinct_colours, s.warm);
        for (const AnsiCodes codes : {AnsiCodes::lit, AnsiCodes::extended}) {
            // The reference drawing: all bytes in a single call.
            const Drawn whole = draw_in_pieces(bytes, codes, bytes.size());
            // All sizes are below sixteen, so no piece has room for a sixteen-byte look at text.
            // The odd sizes move the cuts through sequences and runs alike.
            for (const std::size_t piece : {1u, 3u, 7u, 15u}) {
                // Drawn has no printer, so EXPECT_EQ would add only a dump of object bytes; the
                // stream, codes and piece size are what is needed to repeat a failure.
                EXPECT_TRUE(draw_in_pieces(bytes, codes, piece) == whole)
                    << s.name << ", codes " << static_cast<int>(codes) << ", pieces of " << piece;
            }
        }
    }
}

// A run that ends where it wraps has drawn on its own row only, whether a line break or a
// sequence of sixteen bytes or more follows it.
TEST(AnsiSplitTest, RunEndingAtTheLastColumnDrawsNoFurtherRow) {
    // The second sequence is exactly sixteen bytes long, from ESC to m.
    for (const char* after : {"\r\n", "\x1b[1;31;41;5;7;0m\r\n"}) {
        for (const int length : {16, 80, 160}) {
            // Pieces of 1000 are longer than any of these strings, so the whole string arrives in
            // one call.
            const Drawn drawn = draw_in_pieces(repeat("x", length) + after, AnsiCodes::lit, 1000);
            // Rounds up to whole rows: 16 and 80 give 1, 160 gives 2. After 80 glyphs the cursor
            // is already on row 2 and the line break takes it to row 3, yet only one row counts as
            // drawn.
            EXPECT_EQ(drawn.drawn, (length + 79) / 80) << length << " then " << testing::PrintToString(after);
        }
    }
}

}  // namespace
