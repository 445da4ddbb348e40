// An Art's cells in colours of their own (Art::cell_colours: TundraDraw's 24-bit cells, ANSI
// text's colours past the sixteen): what a picture draws exactly, and the 16 text colours the
// viewer's page shows them in.
#pragma once
#include <span>
#include <vector>

#include "core/art.h"
#include "core/text_colours.h"

// Cells whose colour the attribute gives (ATTRIBUTE_COLOUR) get that colour as a picture shows
// it: through the file's palette over the power-on colours, attribute bit 7 a bright background
// where the art asks for iCE colours, else the background's three bits (a blinking cell in its
// visible phase).
void resolve_attribute_colours(Art& art);
// The same for cells of another page of the art's look (a playback's screen): each cell's own
// colours (two a cell, as the cells lie), those its attribute gives resolved so.
std::vector<Rgb24> resolved_cell_colours(const Art& art, const std::uint8_t* cells, std::span<const Rgb24> colours);

// The page's attributes and the palette from the cells' colours, for a display of 16 colours: at
// most 16 of the file's own (a power-on colour keeps its number), each cell in the nearest of
// them, bit 7 a bright background; a note says when colours were merged.
void show_in_text_colours(Art& art);
