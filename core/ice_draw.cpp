// iCE Draw (.IDF): a 12-byte header (an id of four bytes, then the art's extent x1, y1, x2, y2 as
// 16-bit words), cells with runs (the word 0001h, a count word whose low byte counts, then the
// character and attribute to repeat), and at the end of the content an 8x16 font of 256 glyphs
// and the palette of the 16 text colours.
#include <array>

#include "core/grid_writer.h"
#include "core/loaders.h"

namespace {

constexpr std::size_t HEADER_BYTES = 12;
constexpr std::size_t X2_AT = 8;
constexpr int FONT_HEIGHT = 16;
constexpr std::size_t FONT_BYTES = FONT_GLYPHS * FONT_HEIGHT;
constexpr std::size_t PALETTE_BYTES = ATTRIBUTE_COLOURS * 3;
constexpr std::size_t TRAILER_BYTES = FONT_BYTES + PALETTE_BYTES;  // 4144
constexpr std::uint8_t RUN_MARK_LOW = 0x01;
constexpr std::uint8_t RUN_MARK_HIGH = 0x00;

bool has_trailer(const ArtReader& reader) { return reader.end() >= HEADER_BYTES + TRAILER_BYTES; }

void read_look(ArtReader& reader, Art& art) {
    std::vector<std::uint8_t> glyphs(FONT_BYTES);
    std::array<std::uint8_t, PALETTE_BYTES> palette{};
    reader.seek(reader.end() - TRAILER_BYTES);
    if (reader.read(glyphs.data(), FONT_BYTES) != FONT_BYTES || reader.read(palette.data(), palette.size()) != palette.size()) {
        return;
    }
    art.font = {FONT_HEIGHT, std::move(glyphs)};
    add_attribute_palette(art.palette, palette.data());
}

// Once the page is full the cells are counted, not drawn.
void read_cells(ArtReader& reader, GridWriter& grid) {
    // The cells end where the font begins.
    const std::uint64_t end = reader.end() - TRAILER_BYTES;
    const auto next_below = [&]() { return reader.position() < end ? reader.next_byte() : -1; };
    bool full = false;
    for (;;) {
        const int first = next_below();
        const int second = next_below();
        if (second < 0) {
            break;
        }
        int count = 1;
        int character = first;
        int attribute = second;
        if (first == RUN_MARK_LOW && second == RUN_MARK_HIGH) {
            count = next_below();
            next_below();  // the count's high byte
            character = next_below();
            attribute = next_below();
            if (attribute < 0) {
                break;
            }
        }
        for (int i = 0; i < count; ++i) {
            if (full) {
                pass_grid_cells(grid, static_cast<std::uint64_t>(count - i));
                break;
            }
            full = !put_grid_cell(grid, static_cast<std::uint8_t>(character), static_cast<std::uint8_t>(attribute));
        }
    }
}

}  // namespace

void load_ice_draw(ArtReader& reader, Art& art) {
    std::array<std::uint8_t, HEADER_BYTES> header{};
    reader.seek(0);
    const bool whole = reader.read(header.data(), header.size()) == header.size() && has_trailer(reader);
    const int columns = whole ? (header[X2_AT] | header[X2_AT + 1] << 8) + 1 : SCREEN_COLUMNS;
    GridWriter grid;
    begin_grid(grid, start_art_page(art, columns), columns);
    art.width = columns;
    if (has_trailer(reader)) {
        read_look(reader, art);
        reader.seek(HEADER_BYTES);
    }
    if (!whole) {
        note_missing_cells(grid, 0, art.notes);
        return;
    }
    read_cells(reader, grid);
    // The header's last row (y2) is not taken as the art's height: files are drawn by their cells.
    note_missing_cells(grid, 0, art.notes);
    art.height = grid.rows_used;
    art.drawn_height = art.height;
    art.rows_below = grid_rows_below(grid);
}
