// What a monitor shows, as bytes for a terminal: only the cells that changed since the last
// frame, colours from the DAC in the terminal's colour depth, CP437 glyphs as UTF-8.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "frontends/terminal/terminal_size.h"
#include "frontends/common/cp437.h"
#include "machine/host.h"
#include "core/palette.h"
#include "core/screen_cell.h"

enum class ColourMode : std::uint8_t {
    truecolor,   // 24-bit SGR colours
    palette256,  // nearest of the xterm 256-colour cube and grey ramp
    ansi16,      // the 16 ANSI colours: a fade shows as a cut
};

// What the terminal fills the cells it erases with (erase characters, scrolled-in rows).
enum class EraseFill : std::uint8_t {
    pen_background,    // the pen's background colour (terminfo bce): an erase is a cheap run of blanks
    default_colours,   // the terminal's own colours: blanks on a colour are written as spaces
};

// A band of screen rows (from 1) that the program scrolls as one, such as its page view: a frame
// that shows them shifted is drawn with the terminal's own scrolling. A band of fewer than two
// rows scrolls nothing.
struct ScrollRegion {
    int top = 1;
    int bottom = 0;
};

// A terminal of 24 rows, the default size of most, shows the 25-row screen without its last row,
// which is blank in both built-in screens (no page row, help line or ticker window is there). Every
// row shows on a terminal of 25 rows or more.
inline constexpr int TERMINAL_MIN_COLUMNS = SCREEN_COLUMNS;
inline constexpr int TERMINAL_MIN_ROWS = SCREEN_ROWS - 1;
inline constexpr int ROW_LEFT_OUT_AT_MIN_ROWS = SCREEN_ROWS;

// Whether the screen can be shown on a terminal of this size.
constexpr bool screen_fits(TerminalSize size) {
    return size.columns >= TERMINAL_MIN_COLUMNS && size.rows >= TERMINAL_MIN_ROWS;
}
// The screen rows a terminal of this size shows: 1 to this.
constexpr int shown_screen_rows(TerminalSize size) { return size.rows < SCREEN_ROWS ? TERMINAL_MIN_ROWS : SCREEN_ROWS; }

// A colour as the terminal is told it: 0xRRGGBB, an index of 256 or of the 16 ANSI colours.
using TerminalColour = std::uint32_t;

// The terminal colour of each attribute colour 0-15 under the DAC.
std::array<TerminalColour, 16> attribute_colours(const DacTable& dac, ColourMode mode);
// A colour as SGR parameters in the mode's depth: "38;2;R;G;B", "48;5;N", "31", "102"...
void append_sgr_colour(std::string& out, TerminalColour colour, bool background, ColourMode mode);
// The nearest xterm colour (16-255, whose values every such terminal agrees on).
int nearest_xterm_colour(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

class TerminalEncoder {
public:
    explicit TerminalEncoder(ColourMode mode, EraseFill erase_fill = EraseFill::pen_background, ScrollRegion scroll = {});

    ColourMode colour_mode() const { return mode_; }
    EraseFill erase_fill() const { return erase_fill_; }
    // The next frame clears the terminal and writes every cell, or the notice (start, resize,
    // resume).
    void request_full_redraw() {
        full_redraw_ = true;
        notice_shown_ = false;
    }
    // The next encoded output rings the terminal's bell.
    void add_bell() { bell_ = true; }
    // The bytes that turn what the terminal shows into frame: empty when nothing changed, else
    // one synchronized update (the terminal shows the frame whole, never half drawn). A terminal
    // the screen does not fit gets a notice of the size needed and the size it has instead. The
    // view stays valid until the next call.
    std::string_view encode(const DisplayFrame& frame, TerminalSize size);

private:
    // A cell as the terminal shows it. A blank's foreground is not visible: ANY_COLOUR.
    struct ShownCell {
        TerminalColour foreground;
        TerminalColour background;
        std::uint8_t code;
        friend bool operator==(const ShownCell&, const ShownCell&) = default;
    };
    using Screen = std::array<ShownCell, SCREEN_CELLS>;

    // The frame encoded last, as given: a frame equal to it in every shown respect needs no
    // bytes, and no work.
    struct LastFrame {
        std::array<std::uint8_t, SCREEN_BYTES> cells{};
        DacTable dac{};
        int cursor_column = 0;
        int cursor_row = 0;
        std::uint16_t cursor_shape = 0;
        bool bright_backgrounds = false;
        bool blink_visible = false;
        bool known = false;
    };
    bool same_as_last(const DisplayFrame& frame) const;
    void remember(const DisplayFrame& frame);
    void resolve(const DisplayFrame& frame);
    void write_notice(TerminalSize size);
    void begin_full_redraw();
    void scroll_if_shifted(TerminalSize size);
    void scroll_region(int shift, TerminalSize size);
    void write_changed_cells(TerminalSize size);
    // The rows the terminal shows, 1 to size_'s shown_screen_rows.
    int shown_rows() const { return shown_screen_rows(size_); }
    // Cells from (column, row) on that are blanks in the background of the first: 0 when that one is
    // no blank.
    int blank_run(int column, int row) const;
    bool erase_pays(int blanks, int column) const;
    void erase_characters(const ShownCell& cell, int blanks, int column, int row);
    void move_to(int column, int row);
    int gap_rewrite_cost(int column, int row) const;
    void write_cell(const ShownCell& cell, int column, TerminalSize size);
    void set_pen(const ShownCell& cell);
    void place_cursor(const DisplayFrame& frame);
    bool rows_equal(int new_row, int shown_row) const;
    void append_colour(TerminalColour colour, bool background);
    void append_number(int value);
    void append_cursor_position(int column, int row);
    // A code's character as UTF-8 in the code page of the frame's font.
    std::string_view glyph_utf8(std::uint8_t code) const {
        return code_page_ == CODE_PAGE_437 ? cp437_utf8(code) : std::string_view(page_glyphs_[code]);
    }
    void use_code_page(int code_page);

    ColourMode mode_;
    EraseFill erase_fill_;
    ScrollRegion scroll_;
    std::string out_;
    Screen next_{};
    Screen shown_{};
    LastFrame last_{};
    bool full_redraw_ = true;
    int code_page_ = CODE_PAGE_437;
    std::array<std::string, 256> page_glyphs_;  // for a code page other than 437
    bool bell_ = false;
    bool notice_shown_ = false;
    TerminalSize size_{};
    // What the terminal's pen and cursor are now; 0 (column, row) and NO_COLOUR mean unknown.
    TerminalColour pen_foreground_;
    TerminalColour pen_background_;
    int cursor_column_ = 0;
    int cursor_row_ = 0;
    bool host_cursor_shown_ = false;
};
