// Draws ANSI text into a page as an 80-column terminal of the page's rows would show it: the
// parser's events applied to the page, the cursor and the attribute, which the interpreter keeps
// as its own. In screen mode the parser reads the file as a BBS terminal did and its events go to
// the 80x25 screen of one, as a caller's terminal showed the file arriving: scroll regions,
// margins, inserted and deleted lines and characters, modes, and the strings it cannot show skipped.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/ansi_parser.h"
#include "core/art_format.h"
#include "core/cell_page.h"
#include "core/cursor_writer.h"
#include "core/screen_writer.h"
#include "core/text_colours.h"

// One drawing: the parser reading the file and the writer drawing its events, the page's (`writer`)
// or the screen's (`screen`). The page writer's rows_used takes the cursor's row at the end of each
// block, when that is further down.
struct AnsiRenderer {
    AnsiParser parser;
    CursorWriter writer;
    ScreenWriter screen;
    bool screen_mode = false;
    // For interpret_ansi_bytes: the file's bytes taken so far, and whether a 1Ah has ended the
    // block they are in.
    std::uint64_t position = 0;
    bool block_ended = false;
    // The colour a colour code past the sixteen set (ATTRIBUTE_COLOUR where the attribute's
    // colour stands), and, once a file has set one, each cell's foreground and background so (two
    // a cell, row after row, as the page's or the screen's cells lie); empty until then. The
    // attribute holds the nearest of the sixteen power-on colours, for a display of 16 colours
    // (the emulated VGA of a playback) and for raw cells.
    Rgb24 foreground = ATTRIBUTE_COLOUR;
    Rgb24 background = ATTRIBUTE_COLOUR;
    std::vector<Rgb24> cell_colours;
    // Whether a code past the sixteen has been seen (the memo's effects no longer hold then), and
    // from then on the attribute the sixteen alone would have made.
    bool colours_set = false;
    std::uint8_t base_attribute = NORMAL_ATTRIBUTE;
};

// Blanks the page and starts a drawing at column 1 of row 1 in attribute 07h.
void begin_ansi_render(AnsiRenderer& renderer, CellPage& page, AnsiCodes codes = AnsiCodes::lit);
// Interprets one block of the file: a 1Ah ends the block, the bytes behind it are skipped.
void interpret_ansi_block(AnsiRenderer& renderer, const std::uint8_t* bytes, std::size_t count);
// At the end of a block: rows_used takes the cursor's row when that is further down.
void finish_ansi_block(AnsiRenderer& renderer);

// Screen mode: the events go to `screen`, a BBS caller's terminal (see screen_writer.h). Blanks the
// screen (SCREEN_ROWS rows of it) and starts at column 1 of row 1 in attribute 07h.
void begin_ansi_screen(AnsiRenderer& renderer, CellPage& screen, AnsiCodes codes = AnsiCodes::extended);
// Interprets the file's next `count` bytes, any number at a time, so that a playback can stop
// between any two bytes: the blocks are counted from the file's first byte, ART_BLOCK_BYTES each,
// and a 1Ah skips the rest of its block, as interpret_ansi_block does.
void interpret_ansi_bytes(AnsiRenderer& renderer, const std::uint8_t* bytes, std::size_t count);
