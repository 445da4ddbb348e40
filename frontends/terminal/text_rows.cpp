#include "frontends/terminal/text_rows.h"

#include <array>

#include "frontends/common/cp437.h"
#include "core/screen_cell.h"

namespace {

constexpr int UNSET_COLOUR = -1;

void append_row(std::string& out, const std::uint8_t* cells, int columns, const std::array<TerminalColour, 16>& colours,
                ColourMode mode) {
    int foreground = UNSET_COLOUR;
    int background = UNSET_COLOUR;
    for (int column = 0; column < columns; ++column) {
        const std::uint8_t character = cells[column * CELL_BYTES];
        const std::uint8_t attribute = cells[column * CELL_BYTES + 1];
        const int cell_foreground = attribute & 0x0F;
        const int cell_background = attribute >> 4;
        if (cell_foreground != foreground || cell_background != background) {
            out += "\x1b[";
            if (cell_foreground != foreground) {
                append_sgr_colour(out, colours[static_cast<std::size_t>(cell_foreground)], false, mode);
            }
            if (cell_background != background) {
                if (cell_foreground != foreground) {
                    out += ';';
                }
                append_sgr_colour(out, colours[static_cast<std::size_t>(cell_background)], true, mode);
            }
            out += 'm';
            foreground = cell_foreground;
            background = cell_background;
        }
        out += cp437_utf8(character);
    }
    out += "\x1b[0m\n";
}

}  // namespace

std::string encode_text_rows(const std::uint8_t* cells, int rows, const DacTable& dac, ColourMode mode, int columns) {
    const std::array<TerminalColour, 16> colours = attribute_colours(dac, mode);
    std::string out;
    for (int row = 0; row < rows; ++row) {
        append_row(out, cells + static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) * CELL_BYTES, columns, colours, mode);
    }
    return out;
}
