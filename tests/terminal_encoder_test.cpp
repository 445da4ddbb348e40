#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/common/cp437.h"
#include "frontends/terminal/terminal_encoder.h"
#include "platform/console.h"

namespace {

// Colours as the model terminal holds them: a kind tag above the value.
constexpr std::uint32_t DEFAULT_COLOUR = 0;
constexpr std::uint32_t RGB_TAG = 1u << 24;
constexpr std::uint32_t INDEX_256_TAG = 2u << 24;
constexpr std::uint32_t INDEX_16_TAG = 3u << 24;

struct ModelCell {
    char32_t glyph = U' ';
    std::uint32_t foreground = DEFAULT_COLOUR;
    std::uint32_t background = DEFAULT_COLOUR;
};

// A terminal that knows only the sequences the encoder may send (autowrap off, background
// colour erase); anything else fails the test. The cursor stays in the last column after a glyph
// there, as xterm's does without autowrap.
class TerminalModel {
public:
    TerminalModel(int columns, int rows)
        : columns_(columns), rows_(rows), bottom_(rows), cells_(static_cast<std::size_t>(columns * rows)) {}

    void feed(std::string_view bytes) {
        std::size_t i = 0;
        while (i < bytes.size()) {
            const auto byte = static_cast<unsigned char>(bytes[i]);
            if (byte == 0x1B) {
                i = escape(bytes, i + 1);
            } else if (byte == '\r') {
                column_ = 1;
                ++i;
            } else if (byte == '\n') {
                line_feed();
                ++i;
            } else if (byte == 0x07) {
                ++bells_;
                ++i;
            } else if (byte < 0x20 || byte == 0x7F) {
                fail("raw control byte", byte);
                ++i;
            } else {
                i = glyph(bytes, i);
            }
        }
    }

    const ModelCell& at(int column, int row) const {
        return cells_[static_cast<std::size_t>((row - 1) * columns_ + (column - 1))];
    }
    int bells() const { return bells_; }
    bool cursor_visible() const { return cursor_visible_; }
    int cursor_column() const { return column_; }
    int cursor_row() const { return row_; }
    int errors() const { return errors_; }

private:
    void fail(const char* what, unsigned value) {
        ++errors_;
        ADD_FAILURE() << what << " " << value;
    }

    ModelCell& cell(int column, int row) {
        return cells_[static_cast<std::size_t>((row - 1) * columns_ + (column - 1))];
    }
    ModelCell blank() const { return {U' ', foreground_, background_}; }

    void scroll_up() {
        for (int row = top_; row < bottom_; ++row) {
            for (int column = 1; column <= columns_; ++column) {
                cell(column, row) = cell(column, row + 1);
            }
        }
        for (int column = 1; column <= columns_; ++column) {
            cell(column, bottom_) = blank();
        }
    }
    void scroll_down() {
        for (int row = bottom_; row > top_; --row) {
            for (int column = 1; column <= columns_; ++column) {
                cell(column, row) = cell(column, row - 1);
            }
        }
        for (int column = 1; column <= columns_; ++column) {
            cell(column, top_) = blank();
        }
    }
    void line_feed() {
        if (row_ == bottom_) {
            scroll_up();
        } else if (row_ < rows_) {
            ++row_;
        }
    }

    std::size_t glyph(std::string_view bytes, std::size_t i) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        int length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
        if (length == 0 || i + static_cast<std::size_t>(length) > bytes.size()) {
            fail("bad UTF-8 lead", lead);
            return i + 1;
        }
        char32_t code = length == 1 ? lead : lead & (0xFF >> (length + 1));
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80) {
                fail("bad UTF-8 continuation", next);
                return i + 1;
            }
            code = (code << 6) | (next & 0x3F);
        }
        if (code >= 0x80 && code < 0xA0) {
            fail("C1 control", static_cast<unsigned>(code));
        }
        cell(column_, row_) = {code, foreground_, background_};
        if (column_ < columns_) {
            ++column_;
        }
        return i + static_cast<std::size_t>(length);
    }

    std::size_t escape(std::string_view bytes, std::size_t i) {
        if (i >= bytes.size()) {
            fail("ESC at end of output", 0);
            return i;
        }
        if (bytes[i] == 'M') {
            if (row_ == top_) {
                scroll_down();
            } else if (row_ > 1) {
                --row_;
            }
            return i + 1;
        }
        if (bytes[i] != '[') {
            fail("unknown escape", static_cast<unsigned char>(bytes[i]));
            return i + 1;
        }
        ++i;
        const bool is_private = i < bytes.size() && bytes[i] == '?';
        if (is_private) {
            ++i;
        }
        std::vector<int> parameters;
        bool in_number = false;
        while (i < bytes.size() && ((bytes[i] >= '0' && bytes[i] <= '9') || bytes[i] == ';')) {
            if (bytes[i] == ';') {
                if (!in_number) {
                    parameters.push_back(-1);
                }
                in_number = false;
            } else {
                if (!in_number) {
                    parameters.push_back(0);
                    in_number = true;
                }
                parameters.back() = parameters.back() * 10 + (bytes[i] - '0');
            }
            ++i;
        }
        if (i >= bytes.size()) {
            fail("CSI cut off", 0);
            return i;
        }
        const char final_byte = bytes[i];
        const auto parameter = [&](std::size_t k, int fallback) {
            return k < parameters.size() && parameters[k] > 0 ? parameters[k] : fallback;
        };
        if (is_private) {
            const int mode = parameter(0, 0);
            if ((final_byte != 'h' && final_byte != 'l') || (mode != 25 && mode != 7 && mode != 1049)) {
                fail("unknown private mode", static_cast<unsigned>(mode));
            }
            if (mode == 25) {
                cursor_visible_ = final_byte == 'h';
            }
            return i + 1;
        }
        switch (final_byte) {
        case 'H':
            row_ = std::min(parameter(0, 1), rows_);
            column_ = std::min(parameter(1, 1), columns_);
            break;
        case 'C': column_ = std::min(column_ + parameter(0, 1), columns_); break;
        case 'X':
            for (int c = column_; c < std::min(column_ + parameter(0, 1), columns_ + 1); ++c) {
                cells_[static_cast<std::size_t>((row_ - 1) * columns_ + c - 1)] = blank();
            }
            break;
        case 'r':
            top_ = parameter(0, 1);
            bottom_ = parameter(1, rows_);
            row_ = 1;
            column_ = 1;
            break;
        case 'J':
            if (parameter(0, 0) != 2) {
                fail("erase other than 2J", static_cast<unsigned>(parameter(0, 0)));
            }
            std::fill(cells_.begin(), cells_.end(), blank());
            break;
        case 'm': select_graphic_rendition(parameters); break;
        default: fail("unknown CSI final", static_cast<unsigned char>(final_byte));
        }
        return i + 1;
    }

    void select_graphic_rendition(const std::vector<int>& p) {
        if (p.empty()) {
            fail("empty SGR", 0);
        }
        for (std::size_t k = 0; k < p.size(); ++k) {
            const int v = p[k];
            if (v == 0) {
                foreground_ = background_ = DEFAULT_COLOUR;
            } else if ((v == 38 || v == 48) && k + 1 < p.size() && p[k + 1] == 2 && k + 4 < p.size()) {
                const std::uint32_t rgb = RGB_TAG | static_cast<std::uint32_t>(p[k + 2] << 16 | p[k + 3] << 8 | p[k + 4]);
                (v == 38 ? foreground_ : background_) = rgb;
                k += 4;
            } else if ((v == 38 || v == 48) && k + 2 < p.size() && p[k + 1] == 5) {
                (v == 38 ? foreground_ : background_) = INDEX_256_TAG | static_cast<std::uint32_t>(p[k + 2]);
                k += 2;
            } else if (v >= 30 && v <= 37) {
                foreground_ = INDEX_16_TAG | static_cast<std::uint32_t>(v - 30);
            } else if (v >= 90 && v <= 97) {
                foreground_ = INDEX_16_TAG | static_cast<std::uint32_t>(v - 90 + 8);
            } else if (v >= 40 && v <= 47) {
                background_ = INDEX_16_TAG | static_cast<std::uint32_t>(v - 40);
            } else if (v >= 100 && v <= 107) {
                background_ = INDEX_16_TAG | static_cast<std::uint32_t>(v - 100 + 8);
            } else if (v == 49) {
                background_ = DEFAULT_COLOUR;
            } else {
                fail("unknown SGR", static_cast<unsigned>(v));
            }
        }
    }

    int columns_;
    int rows_;
    int top_ = 1;
    int bottom_;
    std::vector<ModelCell> cells_;
    int column_ = 1;
    int row_ = 1;
    std::uint32_t foreground_ = DEFAULT_COLOUR;
    std::uint32_t background_ = DEFAULT_COLOUR;
    bool cursor_visible_ = true;
    int bells_ = 0;
    int errors_ = 0;
};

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

constexpr std::array<std::uint8_t, 16> ANSI_OF_COLOUR = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

std::uint32_t expected_colour(const Screen& screen, int colour, ColourMode mode) {
    const DacColour entry = screen.dac[ATTRIBUTE_DAC_INDEX[static_cast<std::size_t>(colour)]];
    const auto scale = [](std::uint8_t v) { return static_cast<std::uint8_t>((v * 255 + 31) / 63); };
    switch (mode) {
    case ColourMode::truecolor:
        return RGB_TAG | static_cast<std::uint32_t>(scale(entry.red) << 16 | scale(entry.green) << 8 | scale(entry.blue));
    case ColourMode::palette256:
        return INDEX_256_TAG |
               static_cast<std::uint32_t>(nearest_xterm_colour(scale(entry.red), scale(entry.green), scale(entry.blue)));
    case ColourMode::ansi16:
        return INDEX_16_TAG |
               (entry == DacColour{0, 0, 0} ? 0u : ANSI_OF_COLOUR[static_cast<std::size_t>(colour)]);
    }
    return 0;
}

// The model shows the screen as a monitor would, in its top-left corner; the rest of the
// terminal is blank in the terminal's own colours.
void expect_shows(const TerminalModel& model, const Screen& screen, ColourMode mode, int columns, int rows) {
    int mismatches = 0;
    for (int row = 1; row <= rows && mismatches < 5; ++row) {
        for (int column = 1; column <= columns && mismatches < 5; ++column) {
            const ModelCell& shown = model.at(column, row);
            if (column > SCREEN_COLUMNS || row > SCREEN_ROWS) {
                if (shown.glyph != U' ' || shown.background != DEFAULT_COLOUR) {
                    ADD_FAILURE() << "outside the screen at " << column << "," << row;
                    ++mismatches;
                }
                continue;
            }
            const std::uint8_t code = screen.cells[cell_offset(column, row)];
            const std::uint8_t attribute = screen.cells[cell_offset(column, row) + 1];
            const int background_colour = (attribute >> 4) & (screen.bright_backgrounds ? 0x0F : 0x07);
            const bool hidden = !screen.bright_backgrounds && (attribute & 0x80) != 0 && !screen.blink_visible;
            const std::uint32_t background = expected_colour(screen, background_colour, mode);
            const std::uint32_t foreground = hidden ? background : expected_colour(screen, attribute & 0x0F, mode);
            const char32_t glyph = cp437_to_unicode(code);
            const bool blank = glyph == U' ' || glyph == U'\u00A0' || foreground == background;
            const bool same = shown.background == background &&
                              (blank ? shown.glyph == U' ' || shown.foreground == background
                                     : shown.glyph == glyph && shown.foreground == foreground);
            if (!same) {
                ADD_FAILURE() << "cell " << column << "," << row << ": code " << int(code) << " attribute "
                              << int(attribute) << " shows U+" << std::hex << unsigned(shown.glyph) << " fg "
                              << shown.foreground << " bg " << shown.background << ", expected U+"
                              << unsigned(glyph) << " fg " << foreground << " bg " << background << std::dec;
                ++mismatches;
            }
        }
    }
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

// A run of frames of every kind of change, each applied to a model terminal: after every frame
// the terminal shows exactly the screen, and nothing else was sent.
TEST_P(TerminalEncoderRoundTripTest, TerminalShowsEveryFrame) {
    const SizeCase c = GetParam();
    std::mt19937 random(77);
    TerminalEncoder encoder(c.mode);
    TerminalModel model(c.columns, c.rows);
    Screen screen;
    const TerminalSize size{c.columns, c.rows};
    const auto show = [&](const char* step) {
        SCOPED_TRACE(step);
        model.feed(encoder.encode(screen.frame(), size));
        expect_shows(model, screen, c.mode, c.columns, c.rows);
    };

    screen.randomise(random);
    show("first frame");
    for (int i = 0; i < 60; ++i) {
        screen.put(static_cast<int>(random() % 80) + 1, static_cast<int>(random() % 25) + 1,
                   static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()));
    }
    show("scattered cells");
    screen.shift_rows(SCROLL_REGION_TOP, SCROLL_REGION_BOTTOM, 1, random);
    show("page up one row");
    screen.shift_rows(SCROLL_REGION_TOP, SCROLL_REGION_BOTTOM, -3, random);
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
    EXPECT_TRUE(model.cursor_visible());
    EXPECT_EQ(model.cursor_column(), 17);
    EXPECT_EQ(model.cursor_row(), 9);
    screen.put(60, 20, 'x', 0x1E);
    show("a cell with the cursor shown");
    EXPECT_EQ(model.cursor_column(), 17);
    EXPECT_EQ(model.cursor_row(), 9);
    screen.cursor_shape = CURSOR_HIDDEN;
    show("cursor hidden");
    EXPECT_FALSE(model.cursor_visible());
    EXPECT_EQ(model.errors(), 0);
    EXPECT_EQ(model.bells(), 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, TerminalEncoderRoundTripTest,
                         ::testing::Values(SizeCase{ColourMode::truecolor, 80, 25},
                                           SizeCase{ColourMode::palette256, 80, 25},
                                           SizeCase{ColourMode::ansi16, 80, 25},
                                           SizeCase{ColourMode::truecolor, 100, 30}),
                         size_test_name);

TEST(TerminalEncoderTest, UnchangedFrameWritesNothing) {
    TerminalEncoder encoder(ColourMode::truecolor);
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
    TerminalEncoder encoder(ColourMode::truecolor);
    Screen screen;
    screen.fill('.', 0x17);
    encoder.encode(screen.frame(), {80, 25});
    screen.put(40, 12, 'Q', 0x17);
    const std::string out(encoder.encode(screen.frame(), {80, 25}));
    EXPECT_EQ(out, "\x1b[12;40HQ");
    // The next cell but two: rewriting the unchanged cell between is cheaper than moving.
    screen.put(42, 12, 'R', 0x17);
    screen.put(40, 12, 'q', 0x17);
    EXPECT_EQ(std::string(encoder.encode(screen.frame(), {80, 25})), "\x1b[12;40Hq.R");
}

// Colour sequences appear where the colour changes from one written cell to the next, and only
// there.
TEST(TerminalEncoderTest, ColourSequencesOnlyWhereColoursChange) {
    TerminalEncoder encoder(ColourMode::palette256);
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
    TerminalEncoder fresh(ColourMode::palette256);
    EXPECT_EQ(count_sgr(fresh.encode(screen.frame(), {80, 25})), 2 + 80);
    // Only the foreground changes: a sequence of one colour each time.
    screen.fill('#', 0x1E);
    encoder.encode(screen.frame(), {80, 25});
    screen.put(1, 1, '#', 0x1A);
    EXPECT_EQ(std::string(encoder.encode(screen.frame(), {80, 25})), "\x1b[H\x1b[38;5;83m#");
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

    TerminalEncoder encoder(ColourMode::ansi16);
    const std::string out(encoder.encode(screen.frame(), {80, 25}));
    EXPECT_NE(out.find("\x1b[91;44mA"), std::string::npos);
}

// Blink mode: bit 7 cells lose their glyph in the off phase. Bright backgrounds: bit 7 gives
// background colours 8-15 and nothing blinks.
TEST(TerminalEncoderTest, BlinkAndBrightBackgrounds) {
    TerminalEncoder encoder(ColourMode::ansi16);
    Screen screen;
    screen.put(1, 1, 'B', 0x9E);  // blinking yellow on blue
    screen.put(2, 1, 'N', 0x1E);
    encoder.encode(screen.frame(), {80, 25});
    screen.blink_visible = false;
    EXPECT_EQ(std::string(encoder.encode(screen.frame(), {80, 25})), "\x1b[H\x1b[44m ");
    // The cursor is still on row 1: a carriage return brings it back.
    screen.blink_visible = true;
    EXPECT_EQ(std::string(encoder.encode(screen.frame(), {80, 25})), "\rB");
    screen.bright_backgrounds = true;
    screen.blink_visible = false;
    EXPECT_EQ(std::string(encoder.encode(screen.frame(), {80, 25})), "\r\x1b[104mB");
}

// The page view moving by a row: the terminal scrolls its rows 1-19 and only the new row is
// written.
TEST(TerminalEncoderTest, OneRowScrollCostsAboutOneRow) {
    for (const int shift : {1, -1}) {
        SCOPED_TRACE(shift);
        TerminalEncoder encoder(ColourMode::truecolor);
        TerminalModel model(80, 25);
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
        model.feed(encoder.encode(screen.frame(), {80, 25}));
        screen.shift_rows(SCROLL_REGION_TOP, SCROLL_REGION_BOTTOM, shift, random);
        text_row(shift > 0 ? SCROLL_REGION_BOTTOM : SCROLL_REGION_TOP);
        const std::string out(encoder.encode(screen.frame(), {80, 25}));
        model.feed(out);
        expect_shows(model, screen, ColourMode::truecolor, 80, 25);
        EXPECT_LT(out.size(), 2u * SCREEN_COLUMNS);
    }
}

// Cell contents never pass through as control bytes: a screen of ESC and BEL characters is
// written as their glyphs (and the model rejects any sequence not the encoder's own).
TEST(TerminalEncoderTest, ControlCharactersAreGlyphs) {
    TerminalEncoder encoder(ColourMode::truecolor);
    TerminalModel model(80, 25);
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
    model.feed(out);
    EXPECT_EQ(model.errors(), 0);
    EXPECT_EQ(model.bells(), 0);
    EXPECT_EQ(out.find('\x07'), std::string::npos);
    EXPECT_EQ(model.at(2, 2).glyph, U'\u2190');  // 1Bh
    EXPECT_EQ(model.at(1, 2).glyph, U'\u2022');  // 07h
    EXPECT_EQ(model.at(1, 1).glyph, U'\u00A2');
    EXPECT_EQ(model.at(2, 1).glyph, U'\u266A');
    EXPECT_EQ(model.at(3, 1).glyph, U'\u2302');
}

TEST(TerminalEncoderTest, BellGoesWithTheNextOutput) {
    TerminalEncoder encoder(ColourMode::truecolor);
    Screen screen;
    encoder.encode(screen.frame(), {80, 25});
    encoder.add_bell();
    EXPECT_EQ(std::string(encoder.encode(screen.frame(), {80, 25})), "\a");
    EXPECT_TRUE(encoder.encode(screen.frame(), {80, 25}).empty());
}

TEST(TerminalEncoderTest, SmallTerminalShowsNoticeUntilItGrows) {
    TerminalEncoder encoder(ColourMode::truecolor);
    Screen screen;
    screen.fill('z', 0x2F);
    const std::string notice(encoder.encode(screen.frame(), {70, 20}));
    EXPECT_NE(notice.find("packview needs a terminal of at least 80x25; this one is 70x20"), std::string::npos);
    EXPECT_EQ(notice.find('z'), std::string::npos);
    EXPECT_TRUE(encoder.encode(screen.frame(), {70, 20}).empty());

    // Too narrow for the line: it wraps at a space.
    TerminalModel narrow(30, 10);
    narrow.feed(encoder.encode(screen.frame(), {30, 10}));
    EXPECT_EQ(narrow.errors(), 0);
    EXPECT_EQ(narrow.at(1, 1).glyph, U'p');
    EXPECT_EQ(narrow.at(1, 2).glyph, U'a');  // "at least 80x25; ..." starts the second line

    TerminalModel model(80, 25);
    model.feed(encoder.encode(screen.frame(), {80, 25}));
    expect_shows(model, screen, ColourMode::truecolor, 80, 25);
}

TEST(TerminalEncoderTest, FullRedrawOnRequest) {
    TerminalEncoder encoder(ColourMode::palette256);
    std::mt19937 random(3);
    Screen screen;
    screen.randomise(random);
    encoder.encode(screen.frame(), {80, 25});
    encoder.request_full_redraw();
    TerminalModel model(80, 25);
    model.feed(encoder.encode(screen.frame(), {80, 25}));
    expect_shows(model, screen, ColourMode::palette256, 80, 25);
}

// Once warm the encoder writes into the same buffer frame after frame.
TEST(TerminalEncoderTest, OutputBufferIsReused) {
    TerminalEncoder encoder(ColourMode::truecolor);
    std::mt19937 random(11);
    Screen screen;
    screen.randomise(random);
    const char* first = encoder.encode(screen.frame(), {80, 25}).data();
    for (int i = 0; i < 10; ++i) {
        screen.randomise(random);
        EXPECT_EQ(encoder.encode(screen.frame(), {80, 25}).data(), first);
    }
}

}  // namespace
