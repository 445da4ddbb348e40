// Draws ANSI text into a page as an 80-column terminal of the page's rows would show it: the
// parser's events applied to the page, the cursor and the attribute, which the interpreter keeps
// as its own. In screen mode the parser reads the file as a BBS terminal did and its events go to
// the 80x25 screen of one, as a caller's terminal showed the file arriving: scroll regions,
// margins, inserted and deleted lines and characters, modes, and the strings it cannot show skipped.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/ansi_parser.h"
#include "core/cell_page.h"
#include "core/cursor_writer.h"
#include "core/screen_writer.h"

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
};

// Blanks the page and starts a drawing at column 1 of row 1 in attribute 07h.
void begin_ansi_render(AnsiRenderer& renderer, CellPage& page);
// Interprets one block of the file: a 1Ah ends the block, the bytes behind it are skipped.
void interpret_ansi_block(AnsiRenderer& renderer, const std::uint8_t* bytes, std::size_t count);
// At the end of a block: rows_used takes the cursor's row when that is further down.
void finish_ansi_block(AnsiRenderer& renderer);

// Screen mode: the events go to `screen`, a BBS caller's terminal (see screen_writer.h). Blanks the
// screen (SCREEN_ROWS rows of it) and starts at column 1 of row 1 in attribute 07h.
void begin_ansi_screen(AnsiRenderer& renderer, CellPage& screen);
// Interprets the file's next `count` bytes, any number at a time, so that a playback can stop
// between any two bytes: the blocks are counted from the file's first byte, ART_BLOCK_BYTES each,
// and a 1Ah skips the rest of its block, as interpret_ansi_block does.
void interpret_ansi_bytes(AnsiRenderer& renderer, const std::uint8_t* bytes, std::size_t count);
