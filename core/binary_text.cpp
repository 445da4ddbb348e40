// BinaryText (.BIN): the screen as it lies in video memory, a character and an attribute per
// cell, with no header; the width is not in the file (SAUCE gives it).
#include "core/grid_writer.h"
#include "core/loaders.h"

void load_binary_text(ArtReader& reader, Art& art) {
    const SauceRecord& record = art.sauce;
    const bool binary_record = record.present && record.data_type == static_cast<std::uint8_t>(SauceDataType::binary_text);
    const int columns = binary_record && record.file_type > 0 ? record.file_type * 2 : BINARY_TEXT_DEFAULT_COLUMNS;
    GridWriter grid;
    begin_grid(grid, start_art_page(art, columns), columns);
    put_grid_cell_pairs(grid, reader);
    note_missing_cells(grid, 0, art.notes);
    art.width = grid.columns;
    art.height = grid.rows_used;
    art.drawn_height = art.height;
    art.rows_below = grid_rows_below(grid);
}
