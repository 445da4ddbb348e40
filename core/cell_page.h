// A page of art in memory: rows of cells, each the CP437 character and its attribute, two bytes a
// cell as in video memory, rows one after another. The viewer's page is 80 columns of up to 1500
// rows; a page for a picture of the art at its own size is as wide as the art and grows, a band of
// rows at a time, as the drawing reaches them. A page of its own is blank (20h in 07h) when made
// and as it grows; a page can also stand over cells its caller keeps, such as a block of the
// emulated PC's memory.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "core/screen_cell.h"

// The most rows the viewer's page holds, and so the most rows of a file the viewer draws.
inline constexpr int PAGE_ROWS = 1500;
inline constexpr int PAGE_MIN_ROWS = 2;

// `rows` rows of 80 cells from `cells` on made blank.
void blank_rows(std::uint8_t* cells, std::size_t rows);

class CellPage {
public:
    // A page of 80 columns and its own cells, blank; rows is held to PAGE_MIN_ROWS..PAGE_ROWS.
    explicit CellPage(int rows = PAGE_ROWS);
    // A page of `columns` (at least 1) and at most `rows` rows (at least PAGE_MIN_ROWS), of which
    // only the rows reached so far are held in memory.
    static CellPage growing(int columns, int rows);
    // A page of 80 columns over `rows` (held as above) rows of cells that the caller keeps and
    // that stay as they are: a loader draws straight into them.
    static CellPage over(std::uint8_t* cells, int rows);
    // A copy has cells of its own: the rows the other holds.
    CellPage(const CellPage& other);
    CellPage& operator=(const CellPage& other);
    CellPage(CellPage&&) noexcept = default;
    CellPage& operator=(CellPage&&) noexcept = default;
    ~CellPage() = default;

    // The rows the page may have, and its width in cells.
    int rows() const { return rows_; }
    int columns() const { return columns_; }
    std::size_t row_bytes() const { return static_cast<std::size_t>(columns_) * CELL_BYTES; }
    // The rows held in memory, 1..held_rows(), blank where nothing was drawn: all of them but for
    // a growing page.
    int held_rows() const { return held_; }
    // Makes rows 1..row held (a growing page grows, by at least half again, to at most rows());
    // false when `row` is past rows(). Growing moves the cells: pointers into them are stale.
    bool reach(int row) { return row <= held_ || grow(row); }

    // Row `row` (from 1, at most held_rows()): its row_bytes() bytes follow contiguously, and the
    // next row follows them.
    std::uint8_t* row(int row) { return cells_ + static_cast<std::size_t>(row - 1) * row_bytes(); }
    const std::uint8_t* row(int row) const { return cells_ + static_cast<std::size_t>(row - 1) * row_bytes(); }
    // The character byte of cell (row, column), both from 1; the attribute follows it.
    std::uint8_t* cell(int row, int column) { return this->row(row) + static_cast<std::size_t>(column - 1) * CELL_BYTES; }
    const std::uint8_t* cell(int row, int column) const {
        return this->row(row) + static_cast<std::size_t>(column - 1) * CELL_BYTES;
    }
    // Every held cell, row after row.
    std::span<const std::uint8_t> bytes() const { return {cells_, static_cast<std::size_t>(held_) * row_bytes()}; }

    void clear_row(int row);
    // Every held row blank.
    void clear();

private:
    CellPage(std::uint8_t* cells, int columns, int rows, int held) : rows_(rows), columns_(columns), held_(held), cells_(cells) {}
    bool grow(int row);

    int rows_;
    int columns_;
    int held_;
    std::unique_ptr<std::uint8_t[]> own_;  // the cells, unless the page is over the caller's
    std::uint8_t* cells_;
};
