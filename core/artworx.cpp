// Artworx (.ADF): a version byte, the 64 colours of the EGA palette (6-bit red, green, blue), an
// 8x16 font of 256 glyphs, then 80-column cells.
#include "core/grid_writer.h"
#include "core/loaders.h"

namespace {

constexpr std::uint64_t PALETTE_AT = 1;
constexpr int PALETTE_COLOURS = 64;
constexpr std::uint64_t FONT_AT = PALETTE_AT + PALETTE_COLOURS * 3;
constexpr int FONT_HEIGHT = 16;
constexpr std::size_t FONT_BYTES = FONT_GLYPHS * FONT_HEIGHT;
constexpr std::uint64_t CELLS_AT = FONT_AT + FONT_BYTES;  // 4289
constexpr int COLUMNS = 80;

// The 64 colours go to DAC entries 0..63, where the text colours take theirs from.
void read_look(ArtReader& reader, Art& art) {
    std::uint8_t palette[PALETTE_COLOURS * 3];
    reader.seek(PALETTE_AT);
    if (reader.read(palette, sizeof palette) != sizeof palette) {
        return;
    }
    for (int i = 0; i < PALETTE_COLOURS; ++i) {
        art.palette.push_back({static_cast<std::uint8_t>(i),
                               DacColour{static_cast<std::uint8_t>(palette[i * 3] & DAC_COMPONENT_MASK),
                                         static_cast<std::uint8_t>(palette[i * 3 + 1] & DAC_COMPONENT_MASK),
                                         static_cast<std::uint8_t>(palette[i * 3 + 2] & DAC_COMPONENT_MASK)}});
    }
    std::vector<std::uint8_t> glyphs(FONT_BYTES);
    if (reader.read(glyphs.data(), FONT_BYTES) == FONT_BYTES) {
        art.font = {FONT_HEIGHT, std::move(glyphs)};
    }
}

}  // namespace

void load_artworx(ArtReader& reader, Art& art) {
    GridWriter grid;
    begin_grid(grid, start_art_page(art, COLUMNS), COLUMNS);
    art.width = COLUMNS;
    if (reader.end() >= CELLS_AT) {
        read_look(reader, art);
    }
    if (reader.end() <= CELLS_AT) {
        note_missing_cells(grid, 0, art.notes);
        return;
    }
    reader.seek(CELLS_AT);
    put_grid_cell_pairs(grid, reader);
    note_missing_cells(grid, 0, art.notes);
    art.height = grid.rows_used;
    art.drawn_height = art.height;
    art.rows_below = grid_rows_below(grid);
}
