// The VGA's picture of the text screen as RGB pixels, for PNG files and the window.
//
// Each cell is 8 or 9 pixels wide (`dots`); a screen row of 80 cells is 640 or 720 pixels. The
// display's cells are 16 lines high (the VGA's 400-line text mode); a picture's are as high as
// its font's glyphs, as the text mode that font was made for draws them (8 lines in 50-row VGA or
// 43-row EGA, 14 in the EGA's 25 rows, 16 for the ROM font). A cell shows its glyph from the frame's font (a loaded user font, else the ROM font for
// `dots`) in its foreground colour on its background colour, each an attribute colour through
// ATTRIBUTE_DAC_INDEX and the DAC (6-bit components scaled by core/palette.h's dac_component_8bit). As the VGA:
// - in 9-dot mode the ninth column repeats the eighth for C0h-DFh (the line-drawing range) and is
//   background for every other code;
// - attribute bit 7 is a bright background (colours 8-15) in bright-background mode; in blink
//   mode the background is bits 4-6 and a cell with bit 7 shows only its background while the
//   blink phase hides it;
// - the cursor, while its shape is visible and its blink phase is on, fills its scan lines of the
//   cursor cell in that cell's foreground colour; a shape in the CGA's 8-line terms (end line 7 or
//   less, such as 0607h) is scaled to the 16-line cell as the VGA BIOS does (0607h: lines 13-14);
// - on the display, glyph lines past a user font's height are background; a user font taller
//   than 16 lines shows its first 16.
//
// Pixels are RGB24: three bytes (red, green, blue) a pixel, rows top to bottom; or, for pictures
// written as indexed PNG, colour numbers: one byte a pixel, the attribute colour (0-15) it shows.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/palette.h"
#include "core/screen_cell.h"
#include "machine/host.h"
#include "machine/vga_font.h"
#include "machine/vga_ports.h"

inline constexpr int PIXEL_CELL_HEIGHT = 16;
inline constexpr int RGB_BYTES = 3;

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // width * height * RGB_BYTES
};

// Pixels across a row of `columns` cells at `dots` (8 or 9) a column: 640 or 720 for 80.
int text_pixel_width(int dots, int columns = SCREEN_COLUMNS);
// Pixels down `rows` text rows of `cell_height` lines each.
int text_pixel_height(int rows, int cell_height = PIXEL_CELL_HEIGHT);
// The lines of a picture's cell in `font` (null: the ROM font's 16): its glyphs' height.
int picture_cell_height(const VgaFont* font);

// The 16 colours a text screen shows: attribute colours 0-15 through the attribute controller and
// `dac`, as 8-bit RGB. Every picture of cells is drawn in these alone (ATTRIBUTE_COLOURS is
// core/palette.h's).
using AttributePalette = std::array<std::array<std::uint8_t, RGB_BYTES>, ATTRIBUTE_COLOURS>;
AttributePalette attribute_palette(const DacTable& dac);

// The first and last scan line (from 0) that a cursor shape covers in a cell of `cell_height`
// lines, or false when the shape shows no cursor (hidden bit 20h of the start line, or a start
// below the end).
bool cursor_scan_lines(std::uint16_t shape, int& first, int& last, int cell_height = PIXEL_CELL_HEIGHT);

// What a monitor shows for `frame` (80x25 cells) at `dots` a column, written into `out`: 25*16
// rows of text_pixel_width(dots) pixels, each row `pitch` bytes after the one above.
void draw_display_frame(const DisplayFrame& frame, int dots, std::uint8_t* out, std::size_t pitch);
RgbImage display_frame_image(const DisplayFrame& frame, int dots);
// Only the cells first_column to last_column of screen row `row` (all from 1) of the same
// picture, the cursor included where it falls among them; the rest of `out` is left as it is.
void draw_display_cells(const DisplayFrame& frame, int dots, std::uint8_t* out, std::size_t pitch, int row,
                        int first_column, int last_column);

// A page of `rows` rows of `columns` cells (row-major, 2 bytes a cell) as a still picture, its
// cells picture_cell_height(font) lines high: no cursor, blinking cells shown (the non-blink
// phase) unless bright_backgrounds, `font` or the ROM font, `dac` or the power-on DAC when null.
RgbImage page_image(const std::uint8_t* cells, int rows, bool bright_backgrounds, int dots,
                    const VgaFont* font = nullptr, const DacTable* dac = nullptr, int columns = SCREEN_COLUMNS);

// The same picture as colour numbers, text row by text row: `rows` rows of cells from `cells` on,
// drawn into `out` as text_pixel_height(rows, picture_cell_height(font)) pixel rows of
// text_pixel_width(dots, columns) bytes, each `pitch` after the one above. The colours are attribute_palette(dac) of the page's DAC.
void draw_page_colours(const std::uint8_t* cells, int rows, bool bright_backgrounds, int dots, const VgaFont* font,
                       std::uint8_t* out, std::size_t pitch, int columns = SCREEN_COLUMNS);

// The same page's glyphs in colours given cell by cell rather than by the attributes (art of 24-bit
// colours): `colours` holds two a cell, row after row, its foreground and then its background.
// As colour numbers below 256, one byte a pixel, or as colours 0xRRGGBB drawn as RGB pixels.
void draw_cells_in_colours(const std::uint8_t* cells, int rows, int dots, const VgaFont* font, const std::uint8_t* colours,
                           std::uint8_t* out, std::size_t pitch, int columns = SCREEN_COLUMNS);
void draw_cells_in_rgb(const std::uint8_t* cells, int rows, int dots, const VgaFont* font, const std::uint32_t* colours,
                       std::uint8_t* out, std::size_t pitch, int columns = SCREEN_COLUMNS);
