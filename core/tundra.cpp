// TundraDraw (.TND): the byte 18h and "TUNDRA24", then the art as a stream of characters drawn at
// a cursor that runs over rows of 80 cells, each byte a character except the commands:
//   01h row, column        the cursor to (row, column), both from 0, each 32 bits, high byte first
//   02h character, colour  the foreground becomes the colour, then the character is drawn
//   04h character, colour  the same for the background
//   06h character, fg, bg  both, then the character
// A colour is 32 bits, high byte first: a byte that is not used, then red, green and blue. The
// colours start black. A cell past column 80 goes on at column 1 of the next row.
//
// The cells keep their 24-bit colours beside the page; the page's attributes show them as the
// nearest of at most 16 of the file's own colours, which the palette sets, for the screen's DAC.
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "core/art_colours.h"
#include "core/loaders.h"
#include "core/text_colours.h"

namespace {

constexpr std::array<std::uint8_t, 9> TUNDRA_ID = {0x18, 'T', 'U', 'N', 'D', 'R', 'A', '2', '4'};
constexpr int COMMAND_POSITION = 0x01;
constexpr int COMMAND_FOREGROUND = 0x02;
constexpr int COMMAND_BACKGROUND = 0x04;
constexpr int COMMAND_BOTH = 0x06;
constexpr int COLUMNS = SCREEN_COLUMNS;
constexpr std::size_t COLOURS_A_CELL = 2;

struct TundraDrawing {
    Art& art;
    std::uint64_t row = 0;  // of the cursor, from 0
    std::uint64_t column = 0;
    Rgb24 foreground = 0;
    Rgb24 background = 0;
    std::uint64_t last_row = 0;  // the lowest row drawn on, from 1; 0 for none
    std::uint64_t usable_rows;   // rows 1..usable_rows of the page hold cells

    explicit TundraDrawing(Art& drawn) : art(drawn), usable_rows(static_cast<std::uint64_t>(drawn.page.rows() - 1)) {}

    void draw(std::uint8_t character) {
        if (column >= COLUMNS) {
            column = 0;
            ++row;
        }
        last_row = std::max(last_row, row + 1);
        if (row < usable_rows && art.page.reach(static_cast<int>(row) + 1)) {
            const std::size_t at = static_cast<std::size_t>(row) * COLUMNS + static_cast<std::size_t>(column);
            if (art.cell_colours.size() < (at + 1) * COLOURS_A_CELL) {
                art.cell_colours.resize((static_cast<std::size_t>(row) + 1) * COLUMNS * COLOURS_A_CELL, 0);
            }
            std::uint8_t* cell = art.page.cell(static_cast<int>(row) + 1, static_cast<int>(column) + 1);
            cell[0] = character;
            art.cell_colours[at * COLOURS_A_CELL] = foreground;
            art.cell_colours[at * COLOURS_A_CELL + 1] = background;
        }
        ++column;
    }
};

// `count` bytes as one number, high byte first; false when the content ends first.
bool read_number(ArtReader& reader, int count, std::uint64_t& value) {
    value = 0;
    for (int i = 0; i < count; ++i) {
        const int byte = reader.next_byte();
        if (byte < 0) {
            return false;
        }
        value = value << 8 | static_cast<std::uint64_t>(byte);
    }
    return true;
}

bool read_colour(ArtReader& reader, Rgb24& colour) {
    std::uint64_t value = 0;
    if (!read_number(reader, 4, value)) {
        return false;
    }
    colour = static_cast<Rgb24>(value & 0xFFFFFF);
    return true;
}

// One command or character; false at the end of the content (a command cut short is dropped).
bool draw_next(ArtReader& reader, TundraDrawing& d) {
    const int byte = reader.next_byte();
    if (byte < 0) {
        return false;
    }
    switch (byte) {
    case COMMAND_POSITION: {
        std::uint64_t row = 0;
        std::uint64_t column = 0;
        if (!read_number(reader, 4, row) || !read_number(reader, 4, column)) {
            return false;
        }
        d.row = row;
        d.column = column;
        return true;
    }
    case COMMAND_FOREGROUND:
    case COMMAND_BACKGROUND:
    case COMMAND_BOTH: {
        const int character = reader.next_byte();
        Rgb24 foreground = d.foreground;
        Rgb24 background = d.background;
        if (character < 0 || (byte != COMMAND_BACKGROUND && !read_colour(reader, foreground)) ||
            (byte != COMMAND_FOREGROUND && !read_colour(reader, background))) {
            return false;
        }
        d.foreground = foreground;
        d.background = background;
        d.draw(static_cast<std::uint8_t>(character));
        return true;
    }
    default:
        d.draw(static_cast<std::uint8_t>(byte));
        return true;
    }
}

}  // namespace

void load_tundra(ArtReader& reader, Art& art) {
    start_art_page(art, COLUMNS);
    art.width = COLUMNS;
    // Sixteen backgrounds: attribute bit 7 is a bright background, never blinking.
    art.ice_colours = true;
    std::array<std::uint8_t, TUNDRA_ID.size()> id{};
    reader.seek(0);
    if (reader.read(id.data(), id.size()) != id.size() || id != TUNDRA_ID) {
        return;
    }
    TundraDrawing drawing(art);
    while (draw_next(reader, drawing)) {
    }
    const auto shown = std::min(drawing.last_row, drawing.usable_rows);
    art.height = static_cast<int>(std::max<std::uint64_t>(shown, 1));
    art.rows_below = static_cast<std::uint32_t>(std::min<std::uint64_t>(drawing.last_row - shown, UINT32_MAX));
    art.drawn_height = art.height;
    // A cell placed far below shows every row above it, blank where nothing was drawn.
    art.page.reach(art.height);
    art.cell_colours.resize(static_cast<std::size_t>(art.height) * COLUMNS * COLOURS_A_CELL, 0);
    show_in_text_colours(art);
}
