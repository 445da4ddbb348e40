// Text-screen geometry shared by the emulated VGA, the built-in screens and the page buffer.
#pragma once
#include <cstddef>
#include <cstdint>

// One cell is two bytes: the CP437 character, then the attribute.
inline constexpr int SCREEN_COLUMNS = 80;
inline constexpr int SCREEN_ROWS = 25;
inline constexpr std::size_t CELL_BYTES = 2;
inline constexpr std::size_t ROW_BYTES = SCREEN_COLUMNS * CELL_BYTES;  // 160
inline constexpr std::size_t SCREEN_CELLS = SCREEN_COLUMNS * SCREEN_ROWS;  // 2000
inline constexpr std::size_t SCREEN_BYTES = SCREEN_CELLS * CELL_BYTES;  // 4000

inline constexpr std::uint8_t BLANK_CHARACTER = 0x20;
inline constexpr std::uint8_t NORMAL_ATTRIBUTE = 0x07;

// Byte offset of cell (column, row), both from 1.
constexpr std::size_t cell_offset(int column, int row) {
    return static_cast<std::size_t>(row - 1) * ROW_BYTES + static_cast<std::size_t>(column - 1) * CELL_BYTES;
}

// Attribute bit 7: a bright background (colours 8-15) in bright-background mode; else it makes
// the cell blink, and the background is bits 4-6.
inline constexpr std::uint8_t ATTRIBUTE_BLINK_BIT = 0x80;
constexpr int attribute_background(std::uint8_t attribute, bool bright_backgrounds) {
    return bright_backgrounds ? attribute >> 4 : (attribute >> 4) & 0x07;
}
