#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/machine.h"
#include "platform/program_exit.h"
#include "viewer/ansi_interpreter.h"
#include "viewer/page_buffer.h"

namespace {

struct Cells {
    int row;
    int column;
    std::string text;  // characters from (row, column) on
    std::uint8_t attribute;
};

struct InterpreterCase {
    const char* name;
    std::vector<std::string> blocks;  // each interpreted as one block of the file
    std::vector<Cells> cells;
    int column;
    int row;
    int rows_used;
    std::uint8_t attribute;
};

std::string repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += text;
    }
    return out;
}

const std::string ESC = "\x1b";
// Six moves of 255 rows down take the cursor to the page's last usable row.
const std::string TO_ROW_1499 = repeat("\x1b[255B", 6);

const InterpreterCase CASES[] = {
    {"empty", {""}, {{1, 1, "  ", 0x07}}, 1, 1, 1, 0x07},
    {"plain text", {"Hi"}, {{1, 1, "Hi ", 0x07}}, 3, 1, 1, 0x07},
    {"line feed keeps the column", {"AB\nC"}, {{2, 3, "C", 0x07}}, 4, 2, 2, 0x07},
    {"carriage return keeps the row", {"AB\rC"}, {{1, 1, "CB", 0x07}}, 2, 1, 1, 0x07},
    {"wrap past column 80", {repeat("x", 85)}, {{1, 80, "x", 0x07}, {2, 1, "xxxxx ", 0x07}}, 6, 2, 2, 0x07},
    {"column 80 of row 10", {"\x1b[10;80HX"}, {{10, 80, "X", 0x07}}, 1, 11, 11, 0x07},
    {"column 80 of row 1499", {TO_ROW_1499 + "\x1b[79CX"}, {{1499, 80, "X", 0x07}}, 1, 1499, 1499, 0x07},
    {"line feed on row 1499", {TO_ROW_1499 + "\n\nZ"}, {{1499, 1, "Z", 0x07}, {1500, 1, " ", 0x07}}, 2, 1499, 1499, 0x07},
    {"drawn control bytes", {"\x01\x07\x0b\x0e\x7f\xff"}, {{1, 1, "\x01\x07\x0b\x0e\x7f\xff", 0x07}}, 7, 1, 1, 0x07},
    {"ignored control bytes", {std::string("a\0b\x0c", 4) + "c"}, {{1, 1, "abc", 0x07}}, 4, 1, 1, 0x07},
    {"H alone", {"\x1b[10;10H\x1b[H"}, {}, 1, 1, 1, 0x07},
    {"H with empty parameters", {"\x1b[10;10H\x1b[;H"}, {}, 1, 1, 1, 0x07},
    {"H with zero parameters", {"\x1b[10;10H\x1b[0;0H"}, {}, 1, 1, 1, 0x07},
    {"H row only", {"\x1b[5H"}, {}, 1, 5, 5, 0x07},
    {"H column only", {"\x1b[;7H"}, {}, 7, 1, 1, 0x07},
    {"f as H", {"\x1b[3;4f"}, {}, 4, 3, 3, 0x07},
    {"H out of range", {"\x1b[300;90H"}, {}, 80, 44, 44, 0x07},
    {"A of 256 moves one", {"\x1b[10;1H\x1b[256A"}, {}, 1, 9, 9, 0x07},
    {"A stops at row 1", {"\x1b[5;5H\x1b[9A"}, {}, 5, 1, 1, 0x07},
    {"D stops at column 1", {"\x1b[5;5H\x1b[9D"}, {}, 1, 5, 5, 0x07},
    {"B stops at row 1499", {TO_ROW_1499 + "\x1b[B"}, {}, 1, 1499, 1499, 0x07},
    {"C stops at column 80", {"\x1b[200C\x1b[C"}, {}, 80, 1, 1, 0x07},
    {"B and C count 1 for 0", {"\x1b[0B\x1b[C"}, {}, 2, 2, 2, 0x07},
    {"tab at 1", {"\t"}, {{1, 1, " ", 0x07}}, 8, 1, 1, 0x07},
    {"tab at 8", {"\x1b[;8H\t"}, {}, 16, 1, 1, 0x07},
    {"tab at 71", {"\x1b[;71H\t"}, {}, 72, 1, 1, 0x07},
    {"tab at 72", {"\x1b[;72H\t"}, {}, 72, 1, 1, 0x07},
    {"tab at 80", {"\x1b[;80H\t"}, {}, 80, 1, 1, 0x07},
    {"backspace at column 1", {"\b"}, {{1, 1, " ", 0x07}}, 1, 1, 1, 0x07},
    {"backspace at column 2", {"\x1b[31mA\b"}, {{1, 1, " ", 0x04}}, 1, 1, 1, 0x04},
    {"ESC and a letter", {"\x1bQ"}, {{1, 1, "Q ", 0x07}}, 2, 1, 1, 0x07},
    {"ESC ESC [", {"\x1b\x1b["}, {{1, 1, "\x1b[", 0x07}}, 3, 1, 1, 0x07},
    {"ESC and a tab", {"\x1b\t"}, {{1, 1, " ", 0x07}}, 1, 1, 1, 0x07},
    {"dropped bytes of a sequence", {"\x1b[?7hHi"}, {{7, 1, "i", 0x07}, {1, 1, " ", 0x07}}, 2, 7, 7, 0x07},
    {"m alone", {"\x1b[1;33m\x1b[m"}, {}, 1, 1, 1, 0x07},
    {"0 m", {"\x1b[1;33m\x1b[0m"}, {}, 1, 1, 1, 0x07},
    {"bright red", {"\x1b[1;31mX"}, {{1, 1, "X", 0x0C}}, 2, 1, 1, 0x0C},
    {"empty second parameter", {"\x1b[1;m"}, {}, 1, 1, 1, 0x07},
    {"negative from 07", {"\x1b[7m"}, {}, 1, 1, 1, 0x70},
    {"negative from 1E", {"\x1b[33;1;44m\x1b[7m"}, {}, 1, 1, 1, 0x61},
    {"negative from 8F", {"\x1b[1;5m\x1b[7m"}, {}, 1, 1, 1, 0xF0},
    {"blink off", {"\x1b[5;46m\x1b[25m"}, {}, 1, 1, 1, 0x37},
    {"foreground keeps bright", {"\x1b[1;34m"}, {}, 1, 1, 1, 0x09},
    {"background colours", {"\x1b[41m"}, {}, 1, 1, 1, 0x47},
    {"unknown colour values", {"\x1b[38;39;48;2;3m"}, {}, 1, 1, 1, 0x07},
    {"eleventh parameter dropped", {"\x1b[0;0;0;0;0;0;0;0;0;31;44;1m"}, {}, 1, 1, 1, 0x04},
    {"eleventh parameter digits", {"\x1b[3;0;0;0;0;0;0;0;0;0;999H"}, {}, 1, 3, 3, 0x07},
    {"dropped byte inside a parameter", {"\x1b[4;3X7H"}, {}, 37, 4, 4, 0x07},
    {"erase in line", {repeat("x", 80) + "\x1b[44m\x1b[1;75H\x1b[K"},
     {{1, 74, "x", 0x07}, {1, 75, "      ", 0x17}, {2, 1, " ", 0x07}}, 75, 1, 1, 0x17},
    {"J at column 1 blanks one row", {repeat("x", 240) + "\x1b[2;1H\x1b[J"},
     {{1, 80, "x", 0x07}, {2, 1, repeat(" ", 80), 0x07}, {3, 1, "x", 0x07}}, 1, 2, 2, 0x07},
    {"J from the cursor column", {repeat("x", 160) + "\x1b[44m\x1b[2;5H\x1b[J"},
     {{1, 80, "x", 0x07}, {2, 4, "x", 0x07}, {2, 5, repeat(" ", 76), 0x17}}, 5, 2, 2, 0x17},
    {"J of 3 does nothing", {"xy\x1b[1;1H\x1b[3J"}, {{1, 1, "xy", 0x07}}, 1, 1, 1, 0x07},
    {"2 J blanks in 07", {"\x1b[1;37;44mxy\x1b[20;5Hz\x1b[2J"}, {{1, 1, "  ", 0x07}, {20, 5, " ", 0x07}}, 1, 1, 1, 0x1F},
    {"2 J keeps rows_used", {"\x1b[30B", "\x1b[2J"}, {}, 1, 1, 31, 0x07},
    {"1 J", {"\x1b[40;40Hq\x1b[1J"}, {{40, 40, " ", 0x07}}, 1, 1, 1, 0x07},
    {"save and restore", {"\x1b[12;34H\x1b[s\x1b[H\x1b[3Bxyz\x1b[u"}, {{4, 1, "xyz", 0x07}}, 34, 12, 12, 0x07},
    {"restore across 2 J", {"\x1b[12;34H\x1b[s\x1b[2J\x1b[u"}, {}, 34, 12, 12, 0x07},
    {"restore before save", {"\x1b[9;9H\x1b[u"}, {}, 1, 1, 1, 0x07},
    {"rows_used at block end only", {"\x1b[60HX\x1b[H"}, {{60, 1, "X", 0x07}}, 1, 1, 1, 0x07},
    {"rows_used largest block end", {"\x1b[60H", "\x1b[H"}, {}, 1, 1, 60, 0x07},
    {"1Ah ends the block", {"AB\x1a" "CD", "E"}, {{1, 1, "ABE ", 0x07}}, 4, 1, 1, 0x07},
    {"sequence split over blocks", {"x\x1b[3", "1;4", "4mY"}, {{1, 1, "x", 0x07}, {1, 2, "Y", 0x14}}, 3, 1, 1, 0x14},
    {"ESC split over blocks", {"\x1b", "[5BY"}, {{6, 1, "Y", 0x07}}, 2, 6, 6, 0x07},
};

void PrintTo(const InterpreterCase& c, std::ostream* out) {
    *out << c.name;
}

class AnsiInterpreterTest : public ::testing::TestWithParam<InterpreterCase> {
protected:
    void SetUp() override {
        platform_startup(nullptr);
        allocate_page(page, PAGE_BYTES);
        ASSERT_FALSE(page.is_none());
    }
    PageRef page;
};

TEST_P(AnsiInterpreterTest, DrawsCellsMovesCursorAndSetsColour) {
    const InterpreterCase& c = GetParam();
    AnsiRenderer renderer;
    begin_ansi_render(renderer, page, PAGE_ROWS);
    for (const std::string& block : c.blocks) {
        interpret_ansi_block(renderer, reinterpret_cast<const std::uint8_t*>(block.data()), block.size());
        finish_ansi_block(renderer);
    }
    for (const Cells& cells : c.cells) {
        for (std::size_t i = 0; i < cells.text.size(); ++i) {
            const int column = cells.column + static_cast<int>(i);
            const std::uint8_t* cell = page_cell(page, cells.row, column);
            EXPECT_EQ(cell[0], static_cast<std::uint8_t>(cells.text[i])) << "cell " << cells.row << "," << column;
            EXPECT_EQ(cell[1], cells.attribute) << "cell " << cells.row << "," << column;
        }
    }
    EXPECT_EQ(renderer.writer.column, c.column);
    EXPECT_EQ(renderer.writer.row, c.row);
    EXPECT_EQ(renderer.writer.rows_used, c.rows_used);
    EXPECT_EQ(text_attribute, c.attribute);
}

std::string case_name(const ::testing::TestParamInfo<InterpreterCase>& info) {
    std::string name;
    for (const char* p = info.param.name; *p != '\0'; ++p) {
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, AnsiInterpreterTest, ::testing::ValuesIn(CASES), case_name);

// Files drawn through render_ansi_file, read in blocks of 4096 bytes.
class AnsiFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        directory = std::filesystem::temp_directory_path() /
                    ("packview-ansi-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(directory);
        platform_startup(nullptr);
        allocate_page(page, PAGE_BYTES);
        ASSERT_FALSE(page.is_none());
        // Whatever DOS left in the block: rendering must blank all of it, row 1500 included.
        for (int row = 1; row <= PAGE_ROWS; ++row) {
            std::fill_n(page_row(page, row), 160, std::uint8_t{0xEE});
        }
    }
    void TearDown() override { std::filesystem::remove_all(directory); }

    std::string write_file(const std::string& name, const std::string& bytes) {
        const std::string path = (directory / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    std::uint16_t render(const std::string& bytes) {
        std::uint16_t rows_used = 0xFFFF;
        render_ansi_file(write_file("ART.LIT", bytes), page, PAGE_ROWS, rows_used);
        return rows_used;
    }

    std::string row_text(int row, int columns = 80) {
        std::string text;
        for (int column = 1; column <= columns; ++column) {
            text += static_cast<char>(page_cell(page, row, column)[0]);
        }
        return text;
    }

    std::filesystem::path directory;
    PageRef page;
};

TEST_F(AnsiFileTest, EmptyFileLeavesTheWholePageBlank) {
    text_attribute = 0x1F;
    EXPECT_EQ(render(""), 1);
    EXPECT_EQ(text_attribute, 0x07);
    for (int row = 1; row <= PAGE_ROWS; ++row) {
        for (int column = 1; column <= 80; ++column) {
            ASSERT_EQ(page_cell(page, row, column)[0], 0x20) << row << "," << column;
            ASSERT_EQ(page_cell(page, row, column)[1], 0x07) << row << "," << column;
        }
    }
}

TEST_F(AnsiFileTest, FileEndsWithItsLastColour) {
    EXPECT_EQ(render("\x1b[1;32mgreen"), 1);
    EXPECT_EQ(text_attribute, 0x0A);
    EXPECT_EQ(row_text(1, 6), "green ");
}

TEST_F(AnsiFileTest, MarkInTheLastBlockHidesWhatFollows) {
    EXPECT_EQ(render("art\r\n\x1a" "SAUCE00 tail\r\nmore"), 2);
    EXPECT_EQ(row_text(1, 4), "art ");
    EXPECT_EQ(row_text(2, 4), "    ");
}

TEST_F(AnsiFileTest, MarkInAFullBlockSkipsOnlyTheRestOfThatBlock) {
    std::string first = "A\x1a";
    first += std::string(ANSI_BLOCK_BYTES - first.size(), 'q');
    EXPECT_EQ(render(first + "CE00\x1a" "x"), 1);
    EXPECT_EQ(row_text(1, 6), "ACE00 ");
}

TEST_F(AnsiFileTest, SequenceSplitAtTheBlockBoundaryActsWhole) {
    // The first block ends inside ESC [ 2 ; 3; the second block finishes it with "1m".
    const std::string first = std::string(ANSI_BLOCK_BYTES - 5, '\r') + "\x1b[2;3";
    ASSERT_EQ(first.size(), ANSI_BLOCK_BYTES);
    EXPECT_EQ(render(first + "1mX"), 1);
    EXPECT_EQ(page_cell(page, 1, 1)[0], 'X');
    EXPECT_EQ(page_cell(page, 1, 1)[1], 0x04);
}

TEST_F(AnsiFileTest, RowsUsedCountsOnlyRowsAtBlockEnds) {
    // Block 1 ends on row 60; block 2 goes back up, ends on row 1 and draws on row 90 on the way.
    const std::string first = std::string(ANSI_BLOCK_BYTES - 5, '\r') + "\x1b[60H";
    ASSERT_EQ(first.size(), ANSI_BLOCK_BYTES);
    EXPECT_EQ(render(first + "\x1b[90HY\x1b[H"), 60);
    EXPECT_EQ(page_cell(page, 90, 1)[0], 'Y');
}

TEST_F(AnsiFileTest, FileOfExactlyOneBlockEndsAfterIt) {
    std::string bytes(ANSI_BLOCK_BYTES - 6, '\r');
    bytes += "\x1b[7Hok";
    ASSERT_EQ(bytes.size(), ANSI_BLOCK_BYTES);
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
        render_ansi_file(path, page, PAGE_ROWS, rows_used);
        FAIL() << "no run-time stop";
    } catch (const ProgramExit& stop) {
        EXPECT_EQ(stop.code, 2);
    }
    EXPECT_EQ(console_last_message(), "Runtime error 2 at open " + path + ".\r\n");
}

}  // namespace
