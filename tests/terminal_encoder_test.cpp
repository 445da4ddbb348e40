#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/common/cp437.h"
#include "frontends/terminal/terminal_encoder.h"
#include "machine/console.h"
#include "program/file_viewer.h"
#include "vterm_terminal.h"

namespace {

// The rows the program scrolls, which the terminal frontend is given.
constexpr ScrollRegion PAGE_VIEW{1, VIEW_ROWS};

using test_terminal::VtermTerminal;

DacTable power_on_dac() {
    DacTable dac{};
    for (int n = 0; n < 64; ++n) {
        const auto bit = [n](int k) { return (n >> k) & 1; };
        dac[static_cast<std::size_t>(n)] = {static_cast<std::uint8_t>(42 * bit(2) + 21 * bit(5)),
                                            static_cast<std::uint8_t>(42 * bit(1) + 21 * bit(4)),
                                            static_cast<std::uint8_t>(42 * bit(0) + 21 * bit(3))};
    }
    return dac;
}

// A screen with its DAC and display state, owning the bytes a DisplayFrame points at.
struct Screen {
    std::array<std::uint8_t, SCREEN_BYTES> cells{};
    DacTable dac = power_on_dac();
    int cursor_column = 1;
    int cursor_row = 1;
    std::uint16_t cursor_shape = CURSOR_HIDDEN;
    bool bright_backgrounds = false;
    bool blink_visible = true;

    Screen() { fill(' ', NORMAL_ATTRIBUTE); }
    void fill(std::uint8_t character, std::uint8_t attribute) {
        for (std::size_t i = 0; i < SCREEN_CELLS; ++i) {
            cells[i * 2] = character;
            cells[i * 2 + 1] = attribute;
        }
    }
    void put(int column, int row, std::uint8_t character, std::uint8_t attribute) {
        cells[cell_offset(column, row)] = character;
        cells[cell_offset(column, row) + 1] = attribute;
    }
    void randomise(std::mt19937& random) {
        for (std::uint8_t& byte : cells) {
            byte = static_cast<std::uint8_t>(random());
        }
    }
    // Rows top..bottom moved by shift (positive: up); the rows that come in get new contents.
    void shift_rows(int top, int bottom, int shift, std::mt19937& random) {
        const auto before = cells;
        for (int row = top; row <= bottom; ++row) {
            const int from = row + shift;
            for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
                for (std::size_t b = 0; b < 2; ++b) {
                    cells[cell_offset(column, row) + b] = from >= top && from <= bottom
                                                             ? before[cell_offset(column, from) + b]
                                                             : static_cast<std::uint8_t>(random());
                }
            }
        }
    }
    DisplayFrame frame() const {
        return {cells.data(), &dac, nullptr, cursor_column, cursor_row, cursor_shape, bright_backgrounds,
                blink_visible, true, 0, 0};
    }
};

// The terminal shows the screen as a monitor would, in its top-left corner.
void expect_shows(const VtermTerminal& terminal, const Screen& screen, ColourMode mode) {
    for (const std::string& difference : test_terminal::differences(terminal, screen.frame(), mode)) {
        ADD_FAILURE() << difference;
    }
}

// The encoder's next frame, played on a terminal whose cells it cannot know, shows the screen.
void expect_redraw_shows(TerminalEncoder& encoder, const Screen& screen, ColourMode mode) {
    VtermTerminal terminal(80, 25);
    terminal.fill_with_unknown();
    terminal.feed(encoder.encode(screen.frame(), {80, 25}));
    expect_shows(terminal, screen, mode);
    EXPECT_EQ(terminal.faults(), std::vector<std::string>{});
}

int count_sgr(std::string_view bytes) {
    int count = 0;
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
        if (bytes[i] == '\x1b' && bytes[i + 1] == '[') {
            std::size_t j = i + 2;
            while (j < bytes.size() && ((bytes[j] >= '0' && bytes[j] <= '9') || bytes[j] == ';' || bytes[j] == '?')) {
                ++j;
            }
            count += j < bytes.size() && bytes[j] == 'm' ? 1 : 0;
        }
    }
    return count;
}

struct SizeCase {
    ColourMode mode;
    int columns;
    int rows;
};

std::string size_case_name(const SizeCase& c) {
    static const char* const MODE_NAMES[] = {"truecolor", "palette256", "ansi16"};
    return std::string(MODE_NAMES[static_cast<int>(c.mode)]) + "_" + std::to_string(c.columns) + "x" +
           std::to_string(c.rows);
}
std::string size_test_name(const ::testing::TestParamInfo<SizeCase>& p) { return size_case_name(p.param); }
void PrintTo(const SizeCase& c, std::ostream* os) { *os << size_case_name(c); }

class TerminalEncoderRoundTripTest : public ::testing::TestWithParam<SizeCase> {};

// A run of frames of every kind of change, each played on the terminal: after every frame it
// shows exactly the screen, and nothing but the encoder's own sequences was sent.
TEST_P(TerminalEncoderRoundTripTest, TerminalShowsEveryFrame) {
    const SizeCase c = GetParam();
    std::mt19937 random(77);
    TerminalEncoder encoder(c.mode, EraseFill::pen_background, PAGE_VIEW);
    VtermTerminal terminal(c.columns, c.rows);
    terminal.fill_with_unknown();
    Screen screen;
    const TerminalSize size{c.columns, c.rows};
    const auto show = [&](const char* step) {
        SCOPED_TRACE(step);
        terminal.feed(encoder.encode(screen.frame(), size));
        expect_shows(terminal, screen, c.mode);
    };

    screen.randomise(random);
    show("first frame");
    for (int i = 0; i < 60; ++i) {
        screen.put(static_cast<int>(random() % 80) + 1, static_cast<int>(random() % 25) + 1,
                   static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()));
    }
    show("scattered cells");
    screen.shift_rows(PAGE_VIEW.top, PAGE_VIEW.bottom, 1, random);
    show("page up one row");
    screen.shift_rows(PAGE_VIEW.top, PAGE_VIEW.bottom, -3, random);
    show("page down three rows");
    screen.shift_rows(1, SCREEN_ROWS, 1, random);
    show("whole screen up one row");
    screen.blink_visible = false;
    show("blink off phase");
    screen.bright_backgrounds = true;
    show("bright backgrounds");
    for (DacColour& entry : screen.dac) {
        entry = {static_cast<std::uint8_t>(entry.red / 2), static_cast<std::uint8_t>(entry.green / 2),
                 static_cast<std::uint8_t>(entry.blue / 2)};
    }
    show("half-faded palette");
    screen.dac.fill({0, 0, 0});
    show("black palette");
    screen.dac = power_on_dac();
    screen.cursor_shape = CURSOR_NORMAL;
    screen.cursor_column = 17;
    screen.cursor_row = 9;
    show("cursor shown");
    EXPECT_TRUE(terminal.cursor_visible());
    EXPECT_EQ(terminal.cursor_column(), 17);
    EXPECT_EQ(terminal.cursor_row(), 9);
    screen.put(60, 20, 'x', 0x1E);
    show("a cell with the cursor shown");
    EXPECT_EQ(terminal.cursor_column(), 17);
    EXPECT_EQ(terminal.cursor_row(), 9);
    screen.cursor_shape = CURSOR_HIDDEN;
    show("cursor hidden");
    EXPECT_FALSE(terminal.cursor_visible());
    EXPECT_EQ(terminal.faults(), std::vector<std::string>{});
    EXPECT_EQ(terminal.bells(), 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, TerminalEncoderRoundTripTest,
                         ::testing::Values(SizeCase{ColourMode::truecolor, 80, 25},
                                           SizeCase{ColourMode::palette256, 80, 25},
                                           SizeCase{ColourMode::ansi16, 80, 25},
                                           SizeCase{ColourMode::truecolor, 100, 30},
                                           SizeCase{ColourMode::truecolor, 80, 24},
                                           SizeCase{ColourMode::ansi16, 120, 24}),
                         size_test_name);

// A frame's bytes as the encoder sends them: one synchronized update.
std::string update(std::string_view body) { return "\x1b[?2026h" + std::string(body) + "\x1b[?2026l"; }

TEST(TerminalEncoderTest, UnchangedFrameWritesNothing) {
    TerminalEncoder encoder(ColourMode::truecolor, EraseFill::pen_background, PAGE_VIEW);
    std::mt19937 random(5);
    Screen screen;
    screen.randomise(random);
    screen.cursor_shape = CURSOR_NORMAL;
    EXPECT_FALSE(encoder.encode(screen.frame(), {80, 25}).empty());
    EXPECT_TRUE(encoder.encode(screen.frame(), {80, 25}).empty());
    // A blink phase change shows in no cell when none blinks.
    for (std::size_t i = 1; i < SCREEN_BYTES; i += 2) {
        screen.cells[i] &= 0x7F;
    }
    encoder.encode(screen.frame(), {80, 25});
    screen.blink_visible = false;
    EXPECT_TRUE(encoder.encode(screen.frame(), {80, 25}).empty());
}

TEST(TerminalEncoderTest, OneChangedCellCostsAFewBytes) {
    TerminalEncoder encoder(ColourMode::truecolor, EraseFill::pen_background, PAGE_VIEW);
    Screen screen;
    screen.fill('.', 0x17);
    encoder.encode(screen.frame(), {80, 25});
    screen.put(40, 12, 'Q', 0x17);
    const std::string out(encoder.encode(screen.frame(), {80, 25}));
    EXPECT_EQ(out, update("\x1b[12;40HQ"));
    // The next cell but two: rewriting the unchanged cell between is cheaper than moving.
    screen.put(42, 12, 'R', 0x17);
    screen.put(40, 12, 'q', 0x17);
    EXPECT_EQ(std::string(encoder.encode(screen.frame(), {80, 25})), update("\x1b[12;40Hq.R"));
}

// Colour sequences appear where the colour changes from one written cell to the next, and only
// there.
TEST(TerminalEncoderTest, ColourSequencesOnlyWhereColoursChange) {
    TerminalEncoder encoder(ColourMode::palette256, EraseFill::pen_background, PAGE_VIEW);
    Screen screen;
    screen.fill('#', 0x1E);
    const std::string uniform(encoder.encode(screen.frame(), {80, 25}));
    EXPECT_EQ(count_sgr(uniform), 2);  // the reset, then yellow on blue
    for (int column = 1; column <= SCREEN_COLUMNS; column += 2) {
        screen.put(column, 5, '#', 0x4F);
    }
    // The forty changed cells share one colour: the cells skipped between them need none.
    EXPECT_EQ(count_sgr(encoder.encode(screen.frame(), {80, 25})), 1);
    // Written whole, the striped row changes colour at each of its 80 cells.
    TerminalEncoder fresh(ColourMode::palette256, EraseFill::pen_background, PAGE_VIEW);
    EXPECT_EQ(count_sgr(fresh.encode(screen.frame(), {80, 25})), 2 + 80);
    // Only the foreground changes: a sequence of one colour each time.
    screen.fill('#', 0x1E);
    encoder.encode(screen.frame(), {80, 25});
    screen.put(1, 1, '#', 0x1A);
    EXPECT_EQ(std::string(encoder.encode(screen.frame(), {80, 25})), update("\x1b[H\x1b[38;5;83m#"));
}

TEST(TerminalEncoderTest, NearestXtermColours) {
    struct Case {
        std::uint8_t red, green, blue;
        int expected;
    };
    const Case cases[] = {
        {0, 0, 0, 16},     {255, 255, 255, 231}, {170, 85, 0, 130},  {0, 0, 170, 19},
        {85, 85, 85, 240}, {170, 170, 170, 248}, {255, 85, 85, 203}, {85, 255, 255, 87},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nearest_xterm_colour(c.red, c.green, c.blue), c.expected)
            << int(c.red) << "," << int(c.green) << "," << int(c.blue);
    }
}

// Sixteen colours: the attribute colours map straight to the ANSI ones, whatever the DAC's
// brightness, until an entry is black: a fade shows as a cut.
TEST(TerminalEncoderTest, SixteenColoursCutInsteadOfFading) {
    Screen screen;
    screen.fill('A', 0x1C);  // light red on blue
    const std::array<TerminalColour, 16> full = attribute_colours(screen.dac, ColourMode::ansi16);
    EXPECT_EQ(full[1], 4u);
    EXPECT_EQ(full[12], 9u);
    EXPECT_EQ(full[6], 3u);
    DacTable dim = screen.dac;
    for (DacColour& entry : dim) {
        entry = {static_cast<std::uint8_t>(entry.red / 8), static_cast<std::uint8_t>(entry.green / 8),
                 static_cast<std::uint8_t>(entry.blue / 8)};
    }
    EXPECT_EQ(attribute_colours(dim, ColourMode::ansi16), full);
    DacTable black{};
    EXPECT_EQ(attribute_colours(black, ColourMode::ansi16), (std::array<TerminalColour, 16>{}));

    TerminalEncoder encoder(ColourMode::ansi16, EraseFill::pen_background, PAGE_VIEW);
    const std::string out(encoder.encode(screen.frame(), {80, 25}));
    EXPECT_NE(out.find("\x1b[91;44mA"), std::string::npos);
}

// Blink mode: bit 7 cells lose their glyph in the off phase. Bright backgrounds: bit 7 gives
// background colours 8-15 and nothing blinks.
TEST(TerminalEncoderTest, BlinkAndBrightBackgrounds) {
    TerminalEncoder encoder(ColourMode::ansi16, EraseFill::pen_background, PAGE_VIEW);
    Screen screen;
    screen.put(1, 1, 'B', 0x9E);  // blinking yellow on blue
    screen.put(2, 1, 'N', 0x1E);
    encoder.encode(screen.frame(), {80, 25});
    screen.blink_visible = false;
    EXPECT_EQ(std::string(encoder.encode(screen.frame(), {80, 25})), update("\x1b[H\x1b[44m "));
    // The cursor is still on row 1: a carriage return brings it back.
    screen.blink_visible = true;
    EXPECT_EQ(std::string(encoder.encode(screen.frame(), {80, 25})), update("\rB"));
    screen.bright_backgrounds = true;
    screen.blink_visible = false;
    EXPECT_EQ(std::string(encoder.encode(screen.frame(), {80, 25})), update("\r\x1b[104mB"));
}

// The page view moving by a row: the terminal scrolls its rows 1-19 and only the new row is
// written.
TEST(TerminalEncoderTest, OneRowScrollCostsAboutOneRow) {
    for (const int shift : {1, -1}) {
        SCOPED_TRACE(shift);
        TerminalEncoder encoder(ColourMode::truecolor, EraseFill::pen_background, PAGE_VIEW);
        VtermTerminal terminal(80, 25);
        Screen screen;
        std::mt19937 random(9);
        const auto text_row = [&](int row) {
            for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
                screen.put(column, row, static_cast<std::uint8_t>('a' + random() % 26), 0x07);
            }
        };
        for (int row = 1; row <= SCREEN_ROWS; ++row) {
            text_row(row);
        }
        terminal.feed(encoder.encode(screen.frame(), {80, 25}));
        screen.shift_rows(PAGE_VIEW.top, PAGE_VIEW.bottom, shift, random);
        text_row(shift > 0 ? PAGE_VIEW.bottom : PAGE_VIEW.top);
        const std::string out(encoder.encode(screen.frame(), {80, 25}));
        terminal.feed(out);
        expect_shows(terminal, screen, ColourMode::truecolor);
        EXPECT_LT(out.size(), 2u * SCREEN_COLUMNS);
    }
}

// The scroll region is the one the encoder is given: the same shift scrolls rows 1-10 when they
// are the region, and is written cell by cell without one.
TEST(TerminalEncoderTest, ScrollsOnlyTheRegionItIsGiven) {
    const std::regex set_margins("\x1b\\[[0-9]+;[0-9]+r");
    for (const bool with_region : {true, false}) {
        SCOPED_TRACE(with_region);
        TerminalEncoder encoder(ColourMode::truecolor, EraseFill::pen_background,
                                with_region ? ScrollRegion{1, 10} : ScrollRegion{});
        VtermTerminal terminal(80, 25);
        Screen screen;
        std::mt19937 random(5);
        screen.randomise(random);
        terminal.feed(encoder.encode(screen.frame(), {80, 25}));
        screen.shift_rows(1, 10, 1, random);
        const std::string out(encoder.encode(screen.frame(), {80, 25}));
        terminal.feed(out);
        expect_shows(terminal, screen, ColourMode::truecolor);
        std::smatch margins;
        ASSERT_EQ(std::regex_search(out, margins, set_margins), with_region);
        if (with_region) {
            EXPECT_EQ(margins.str(), "\x1b[1;10r");
        }
    }
}

// Cell contents never pass through as control bytes: a screen of ESC and BEL characters is
// written as their glyphs (and the check rejects any sequence not the encoder's own).
TEST(TerminalEncoderTest, ControlCharactersAreGlyphs) {
    TerminalEncoder encoder(ColourMode::truecolor, EraseFill::pen_background, PAGE_VIEW);
    VtermTerminal terminal(80, 25);
    Screen screen;
    for (int row = 1; row <= SCREEN_ROWS; ++row) {
        for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
            screen.put(column, row, (row + column) % 2 == 0 ? 0x1B : 0x07, 0x07);
        }
    }
    screen.put(1, 1, 0x9B, 0x07);  // CSI as an 8-bit C1 code
    screen.put(2, 1, 0x0D, 0x07);
    screen.put(3, 1, 0x7F, 0x07);
    const std::string out(encoder.encode(screen.frame(), {80, 25}));
    terminal.feed(out);
    EXPECT_EQ(terminal.faults(), std::vector<std::string>{});
    EXPECT_EQ(terminal.bells(), 0);
    EXPECT_EQ(out.find('\x07'), std::string::npos);
    EXPECT_EQ(terminal.at(2, 2).glyph, U'\u2190');  // 1Bh
    EXPECT_EQ(terminal.at(1, 2).glyph, U'\u2022');  // 07h
    EXPECT_EQ(terminal.at(1, 1).glyph, U'\u00A2');
    EXPECT_EQ(terminal.at(2, 1).glyph, U'\u266A');
    EXPECT_EQ(terminal.at(3, 1).glyph, U'\u2302');
}

// A font of another character set (an Amiga file's ISO-8859-1) shows each code as that set's
// character, and every cell is written again when the font changes; its control ranges are spaces
// and no byte of a cell reaches the terminal as itself.
TEST(TerminalEncoderTest, FontsCharacterSetChoosesTheCharacters) {
    TerminalEncoder encoder(ColourMode::truecolor);
    VtermTerminal terminal(80, 25);
    Screen screen;
    screen.put(1, 1, 0xE9, 0x07);
    screen.put(2, 1, 0x9B, 0x07);  // CSI as an 8-bit C1 code
    terminal.feed(encoder.encode(screen.frame(), {80, 25}));
    EXPECT_EQ(terminal.at(1, 1).glyph, U'\u0398');  // CP437's Theta
    VgaFont latin1;
    latin1.code_page = ISO_8859_1;
    DisplayFrame frame = screen.frame();
    frame.font = &latin1;
    const std::string out(encoder.encode(frame, {80, 25}));
    terminal.feed(out);
    EXPECT_EQ(terminal.faults(), std::vector<std::string>{});
    EXPECT_EQ(terminal.at(1, 1).glyph, U'\u00E9');
    EXPECT_EQ(terminal.at(2, 1).glyph, U' ');
    EXPECT_EQ(out.find('\x9B'), std::string::npos);
    terminal.feed(encoder.encode(screen.frame(), {80, 25}));  // the ROM font again
    EXPECT_EQ(terminal.at(1, 1).glyph, U'\u0398');
}

TEST(TerminalEncoderTest, BellGoesWithTheNextOutput) {
    TerminalEncoder encoder(ColourMode::truecolor, EraseFill::pen_background, PAGE_VIEW);
    Screen screen;
    encoder.encode(screen.frame(), {80, 25});
    encoder.add_bell();
    EXPECT_EQ(std::string(encoder.encode(screen.frame(), {80, 25})), "\a");
    EXPECT_TRUE(encoder.encode(screen.frame(), {80, 25}).empty());
}

TEST(TerminalEncoderTest, SmallTerminalShowsNoticeUntilItGrows) {
    TerminalEncoder encoder(ColourMode::truecolor, EraseFill::pen_background, PAGE_VIEW);
    Screen screen;
    screen.fill('z', 0x2F);
    const std::string notice(encoder.encode(screen.frame(), {70, 20}));
    EXPECT_NE(notice.find("packview needs a terminal of at least 80x24; this one is 70x20. Make"), std::string::npos);
    EXPECT_NE(notice.find("it larger to go on, or press Esc to leave."), std::string::npos);
    EXPECT_EQ(notice.find('z'), std::string::npos);
    EXPECT_TRUE(encoder.encode(screen.frame(), {70, 20}).empty());

    // Too narrow for the line: it wraps at a space.
    VtermTerminal narrow(30, 10);
    narrow.feed(encoder.encode(screen.frame(), {30, 10}));
    EXPECT_EQ(narrow.faults(), std::vector<std::string>{});
    EXPECT_EQ(narrow.at(1, 1).glyph, U'p');
    EXPECT_EQ(narrow.at(1, 2).glyph, U'a');  // "at least 80x24; ..." starts the second line

    // 80x23 is one row short of what the screen needs.
    const std::string short_notice(encoder.encode(screen.frame(), {80, 23}));
    EXPECT_NE(short_notice.find("this one is 80x23."), std::string::npos) << short_notice;

    expect_redraw_shows(encoder, screen, ColourMode::truecolor);
}

// A terminal of 24 rows shows rows 1 to 24 as they are (a write to a 25th row would land on the
// 24th, or scroll) and shows no cursor in the 25th.
TEST(TerminalEncoderTest, TwentyFourRowsShowAllButTheLastRow) {
    TerminalEncoder encoder(ColourMode::truecolor);
    std::mt19937 random(24);
    Screen screen;
    screen.randomise(random);
    for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
        screen.put(column, ROW_LEFT_OUT_AT_MIN_ROWS, 'z', 0x1E);
    }
    screen.cursor_shape = CURSOR_NORMAL;
    screen.cursor_column = 10;
    screen.cursor_row = ROW_LEFT_OUT_AT_MIN_ROWS;
    VtermTerminal terminal(80, 24);
    terminal.fill_with_unknown();
    terminal.feed(encoder.encode(screen.frame(), {80, 24}));
    expect_shows(terminal, screen, ColourMode::truecolor);
    EXPECT_FALSE(terminal.cursor_visible());
    EXPECT_EQ(terminal.faults(), std::vector<std::string>{});

    screen.cursor_row = 24;
    terminal.feed(encoder.encode(screen.frame(), {80, 24}));
    expect_shows(terminal, screen, ColourMode::truecolor);
    EXPECT_TRUE(terminal.cursor_visible());
    EXPECT_EQ(terminal.cursor_row(), 24);

    // Grown to 25 rows, the last row shows too.
    VtermTerminal taller(80, 25);
    taller.fill_with_unknown();
    taller.feed(encoder.encode(screen.frame(), {80, 25}));
    expect_shows(taller, screen, ColourMode::truecolor);
    EXPECT_EQ(taller.cells(1, 25, 3), "zzz");
}

TEST(TerminalEncoderTest, FullRedrawOnRequest) {
    TerminalEncoder encoder(ColourMode::palette256, EraseFill::pen_background, PAGE_VIEW);
    std::mt19937 random(3);
    Screen screen;
    screen.randomise(random);
    encoder.encode(screen.frame(), {80, 25});
    encoder.request_full_redraw();
    expect_redraw_shows(encoder, screen, ColourMode::palette256);
}

// Once warm the encoder writes into the same buffer frame after frame.
TEST(TerminalEncoderTest, OutputBufferIsReused) {
    TerminalEncoder encoder(ColourMode::truecolor, EraseFill::pen_background, PAGE_VIEW);
    std::mt19937 random(11);
    Screen screen;
    screen.randomise(random);
    const char* first = encoder.encode(screen.frame(), {80, 25}).data();
    for (int i = 0; i < 10; ++i) {
        screen.randomise(random);
        EXPECT_EQ(encoder.encode(screen.frame(), {80, 25}).data(), first);
    }
}

// The check beside the terminal takes the encoder's own sequences and nothing else: a terminal
// query, a title, a character-set switch or a raw control byte from a file would be a fault.
TEST(SequenceCheckTest, TakesOnlyTheEncodersOwnSequences) {
    struct Case {
        std::string_view bytes;
        bool own;
    };
    const Case cases[] = {
        {"\x1b[12;40Hq", true},
        {"\x1b[0m\x1b[r\x1b[?7l\x1b[?25l\x1b[2J", true},
        {"\x1b[38;2;255;85;0;48;5;17m\x1b[91;104m", true},
        {"\x1b[1;19r\x1bM\x1b[r", true},
        {"\x1b[5X\x1b[3C\r\n\a", true},
        {"\xe2\x94\x80\xc2\xa0", true},
        {"\x1b[?1049h\x1b[?2026l", true},
        {"\x1b]0;title\x07", false},
        {"\x1b[6n", false},
        {"\x1b(0", false},
        {"\x1b[?1000h", false},
        {std::string_view("\0", 1), false},
        {"\x01", false},
        {"\x7f", false},
        {"\xc2\x9b", false},  // C1 CSI as UTF-8
        {"\xc0\xaf", false},  // overlong
        {"\x9b", false},
        {"\x1b[1J", false},
        {"\x1b[4m", false},
        {"\x1b[38;5;300m", false},
        {"\x1bP1$q\x1b\\", false},
        {"\x1b[2 q", false},
    };
    for (const Case& c : cases) {
        test_terminal::SequenceCheck check(25);
        check.feed(c.bytes);
        EXPECT_EQ(check.faults().empty(), c.own) << testing::PrintToString(std::string(c.bytes));
    }
}

}  // namespace
