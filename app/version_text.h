// packview --version: the version, and on a second line the optional features of this build.
#pragma once
#include <string>

// "packview VERSION\nfeatures: +archives -png -window\n": + for a feature built in, - for one left
// out.
std::string version_text();

// packview --list-fonts: each font name this build draws, one a line, with where its glyphs come
// from (core/sauce_fonts).
std::string font_listing_text();
