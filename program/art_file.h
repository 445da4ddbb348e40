// A pack file's art, read through the machine's DOS file calls with the art library's loaders, so that a
// file looks in the viewer as --render draws it. Every failed file operation stops the program
// with "Runtime error N at OPERATION NAME.", as every read of a pack file does.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/art.h"
#include "program/page_buffer.h"

class Machine;

struct ArtDrawing {
    ArtFormat format = ArtFormat::ansi;
    int columns = SCREEN_COLUMNS;  // the art's own width; the page holds its left 80 columns
    std::vector<ArtNote> notes;    // what the page cannot show of it
};

// Draws the file straight into page rows 1..limit (limit held to 2..PAGE_ROWS; the page must hold
// them) and sets rows_used to the rows drawn. A LIT file is opened, read front to back in blocks of 4096 bytes and closed, and
// nothing else. ANSI text leaves text_attribute at the colour the file was last drawn in.
ArtDrawing render_art_file(Machine& machine, std::string_view name, PageRef page, std::uint16_t limit, std::uint16_t& rows_used);

// The file's art, read once: page, size, look and SAUCE fields (the whole record for a format
// beyond ANSI text).
Art read_art_file(Machine& machine, std::string_view name);

// The file's art, for the palette and font it brings; nothing for a format that brings none (and
// no file operation for a LIT file).
// `font` (--font) names the font in place of the record's.
std::optional<Art> read_art_look(Machine& machine, std::string_view name, std::string_view font = {});
