// Writing art into a page as a grid of cells, for the formats that store the screen (BinaryText,
// XBin, Artworx, iCE Draw): cell after cell, `columns` a row. It keeps to rows 1..limit-1 and
// the page's columns, as the cursor writer does: art wider than the page keeps its left columns.
// A growing page grows as the rows are reached. Every cell given is counted, drawn or not, so that
// the rows the art has are known.
#pragma once
#include <cstdint>
#include <vector>

#include "core/art.h"
#include "core/art_reader.h"
#include "core/cell_page.h"

struct GridWriter {
    CellPage* page = nullptr;
    int limit = PAGE_ROWS;
    int columns = 80;        // the art's width
    int page_columns = 80;   // the page's
    int held_rows = 0;       // the page's rows held in memory
    int column = 1;          // of the next cell
    int row = 1;
    int rows_used = 1;
    std::uint64_t cells = 0;  // the cells given so far, on the page or not
};

// Blanks the page and starts at the grid's first cell; columns is at least 1.
void begin_grid(GridWriter& grid, CellPage& page, int columns);
// Stores the next cell; false once the grid has run past the page's last usable row, when nothing
// more can show.
bool put_grid_cell(GridWriter& grid, std::uint8_t character, std::uint8_t attribute);
bool grid_full(const GridWriter& grid);
// Past the cells of the current row that lie beyond the page's columns, which never show; returns how many
// it passed over.
int skip_unseen_cells(GridWriter& grid);
// Cells the art has after the page is full: counted, not drawn.
void pass_grid_cells(GridWriter& grid, std::uint64_t count);
// The rest of the reader's bytes as cells, a character and an attribute each (as video memory
// holds them), stored until the page is full and counted past it.
void put_grid_cell_pairs(GridWriter& grid, ArtReader& reader);
// The rows of cells the art has below the page's last usable row.
std::uint32_t grid_rows_below(const GridWriter& grid);
// What a grid's content lacks, as notes: none of its cells (no_cells), or fewer than the
// `rows_given` rows its header gives (ends_early; 0: the format gives no count).
void note_missing_cells(const GridWriter& grid, std::uint64_t rows_given, std::vector<ArtNote>& notes);
