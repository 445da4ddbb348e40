// Rows of screen cells as UTF-8 text for a file, or for a terminal that shows text as it comes:
// each cell its CP437 glyph, the colours as SGR sequences where they change, in the colour mode's
// depth and mapped as the terminal frontend maps them. No byte of a cell reaches the output as
// itself: the only control bytes are the ESC of those sequences and the line feed after each row.
#pragma once
#include <cstdint>
#include <string>

#include "core/code_pages.h"
#include "core/screen_cell.h"
#include "frontends/terminal/terminal_encoder.h"

// `rows` rows of `columns` cells from `cells` (character and attribute bytes, as in video_text);
// the attribute's bit 7 a bright background when bright_backgrounds, else a blinking cell in its
// visible phase (the background of bits 4-6). Each row ends with ESC[0m and a line feed. The
// characters are in `code_page` (core/code_pages; a byte it has no character for is a space).
std::string encode_text_rows(const std::uint8_t* cells, int rows, const DacTable& dac, ColourMode mode, bool bright_backgrounds,
                             int columns = SCREEN_COLUMNS, int code_page = CODE_PAGE_437);
// The same with each cell in colours of its own: `colours` holds each cell's foreground and
// background as 0xRRGGBB, two a cell, row after row (an Art's cell_colours).
std::string encode_text_rows_in_colours(const std::uint8_t* cells, int rows, const std::uint32_t* colours, ColourMode mode,
                                        int columns = SCREEN_COLUMNS, int code_page = CODE_PAGE_437);
