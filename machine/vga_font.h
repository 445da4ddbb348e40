// The VGA character generator: the glyphs the text mode draws. At power-on it holds the ROM font
// (which only the pixel frontends know how to draw); a file that brings its own font loads it
// here for its viewing, as INT 10h AX=1110h loads a user font, and the ROM font comes back after.
// load_user_font, restore_rom_font and user_font are the Machine's.
#pragma once
#include <array>
#include <cstdint>

#include "core/code_pages.h"
#include "core/palette.h"

// One glyph a row of bits each, bit 7 the leftmost dot; `height` scan lines of each are used.
struct VgaFont {
    int height = 16;
    std::array<std::uint8_t, FONT_GLYPHS * FONT_MAX_HEIGHT> rows{};  // glyph g, line y: g*32+y
    // The character set the glyphs draw (core/code_pages): what a terminal, which shows
    // characters rather than glyphs, writes each code as.
    int code_page = CODE_PAGE_437;
};

// A font of `height` (held to 1..32) scan lines a glyph, `glyphs` given as 256*height bytes.
VgaFont vga_font_of(const std::uint8_t* glyphs, int height);

struct FontState {
    VgaFont loaded;
    bool user_font_loaded = false;
    std::uint32_t changes = 0;  // fonts loaded or restored, to tell a screen that changed
};
