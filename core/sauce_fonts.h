// Which font a file is drawn in: the font name its SAUCE record gives (or --font), as one of
// Debian's packaged faces in the character set the name says. IBM names are the PC's ROM fonts
// ("IBM VGA" 8x16, "IBM VGA50" and "IBM EGA43" 8x8, "IBM EGA" 8x14) in a code page ("IBM VGA 850";
// CP437 without a number); the Amiga names are ISO-8859-1 fonts of which Debian packages none, so
// they are drawn in a packaged face that holds those characters. Every output takes this one
// decision (load_art_of_kind, the playback) and shows art.font in art.code_page.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/palette.h"
#include "core/packaged_fonts.h"

// The name --font vga stands for, and the font of a file that names none.
inline constexpr std::string_view DEFAULT_FONT_NAME = "IBM VGA";

// The scan lines of a text screen in the VGA's modes (25 rows of 16, 50 of 8) and the EGA's (25 of
// 14, 43 of 8).
inline constexpr int VGA_SCREEN_LINES = 400;
inline constexpr int EGA_SCREEN_LINES = 350;

struct FontChoice {
    std::string asked;         // the name as asked for; empty when none was
    std::string drawn_in;      // the font it is drawn in, in words ("IBM VGA", "IBM VGA50 850")
    const PackagedFace* face = nullptr;  // null: the VGA's ROM font
    int code_page = 437;       // the character set the file's bytes are read in
    bool available = true;     // false: no packaged font gives what was asked; say so
    int screen_lines = VGA_SCREEN_LINES;  // of the text mode the font was made for
};

// The font for a file whose record names `sauce_name`, unless `override_name` (--font) names
// one; names are matched with case and spacing at the ends ignored. A name that is no font of
// these, or that no packaged face can draw, is drawn in the nearest one of the same character set
// (else the ROM font) and `available` is false.
FontChoice choose_font(std::string_view sauce_name, std::string_view override_name = {});

// The 256 glyphs of the choice's face in its code page; none (height 0) for the ROM font, which
// the display has already. A byte the code page has no character for is blank.
ArtFont font_glyphs(const FontChoice& choice);

// What --list-fonts says: each font name this build draws and where its glyphs come from, one a
// line; the Amiga names with the face they are drawn in.
std::vector<std::string> font_listing();

// Whether the name is one --font takes.
bool font_name_known(std::string_view name);
