// What the page could not show of a loaded art, in the words packview tells its user.
#pragma once
#include <string>
#include <string_view>

#include "core/art.h"

// "art is 160 columns wide; shown at 80", "2000 rows; the page holds 1499, the rest is not drawn",
// "art has 40 colours; shown in 16 of them", "ends after 3 of 25 rows", "holds no cells".
std::string art_note_text(const ArtNote& note);
// 'font "Amiga Topaz 2+" not available; drawn in Px IBM VGA8 (fonts-pc) in ISO-8859-1'.
std::string font_note_text(const FontChoice& choice);

// A file refused as no art, by the kind it is instead: "not an art file (PNG image)".
std::string not_art_text(std::string_view kind);
